# Project values in the editor tests come from the project tests' host.
target_link_libraries(tst_${dir} PRIVATE projecthost)
