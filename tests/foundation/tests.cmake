# The help-index program's tests run the built tools/helpindex.
target_compile_definitions(tst_${dir} PRIVATE ZORVAN_HELPINDEX="$<TARGET_FILE:helpindex>")
add_dependencies(tst_${dir} helpindex)
