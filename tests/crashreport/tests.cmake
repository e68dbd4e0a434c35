target_link_libraries(tst_${dir} PRIVATE crashreporter)
