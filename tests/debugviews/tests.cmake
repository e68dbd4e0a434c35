# The simulated engine reads its fixture from the source tree.
target_compile_definitions(debugviewshost PRIVATE ZORVAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The test host window is the main-window tests' one.
target_link_libraries(debugviewshost PUBLIC mainwindowhost)
# The address box offers the files of a solution the project tests' host builds.
target_link_libraries(tst_debugviews PRIVATE projecthost)
target_compile_definitions(tst_debugviews PRIVATE ZORVAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
