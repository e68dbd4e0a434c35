# The simulated engine reads its fixture from the source tree.
target_compile_definitions(debugviewshost PRIVATE ZORVAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The test host window is the main-window tests' one.
target_link_libraries(debugviewshost PUBLIC mainwindowhost)
