# The help-index program's tests run the built tools/helpindex.
target_compile_definitions(tst_${dir} PRIVATE ZORVAN_HELPINDEX="$<TARGET_FILE:helpindex>")
add_dependencies(tst_${dir} helpindex)
# The network adapters are checked against Qt Network's list of interfaces,
# which the foundation does not load.
target_link_libraries(tst_${dir} PRIVATE Qt6::Network)
