# The differential corpus runs every program through esrun and through node.
add_dependencies(tst_${dir} esrun)
find_program(ZORVAN_NODE_EXECUTABLE NAMES node nodejs REQUIRED)
target_compile_definitions(tst_${dir} PRIVATE
    ZORVAN_ESRUN="$<TARGET_FILE:esrun>"
    ZORVAN_NODE="${ZORVAN_NODE_EXECUTABLE}"
    ZORVAN_SCRIPT_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/${dir}/corpus")
