# esrun: runs script files through the interpreter with a print function; the
# differential corpus test and the script benchmark use it. It is linked from
# the script level's own objects (and the one foundation file they use) with
# Qt Core alone: loading the foundation's Qt modules would cost a run of an
# empty script ten times what the interpreter itself needs to start.
add_executable(esrun ${CMAKE_CURRENT_SOURCE_DIR}/tools/esrun/main.cpp
    $<TARGET_OBJECTS:zorvan_script>
    $<FILTER:$<TARGET_OBJECTS:zorvan_foundation>,INCLUDE,/foundation/hexception\.cpp\.o$>)
target_include_directories(esrun PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(esrun PRIVATE Qt6::Core)
set_target_properties(esrun PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
