# esrun: runs script files through the interpreter with a print function; the
# differential corpus test and the script benchmark use it.
add_executable(esrun ${CMAKE_CURRENT_SOURCE_DIR}/tools/esrun/main.cpp)
target_link_libraries(esrun PRIVATE zorvan_script)
set_target_properties(esrun PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
