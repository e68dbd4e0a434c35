# Solutions, builds and sessions run over the project tests' host.
target_link_libraries(tst_${dir} PRIVATE projecthost)
