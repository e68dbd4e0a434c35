# The help-index program's tests run the built tools/helpindex.
target_compile_definitions(tst_${dir} PRIVATE ZORVAN_HELPINDEX="$<TARGET_FILE:helpindex>")
add_dependencies(tst_${dir} helpindex)
# The network adapters are checked against Qt Network's list of interfaces,
# which the foundation does not load.
target_link_libraries(tst_${dir} PRIVATE Qt6::Network)
# The archive tests make and check bzip2 data with libbzip2 itself, which the
# foundation loads only with the first bzip2 stream.
target_link_libraries(tst_${dir} PRIVATE BZip2::BZip2)
# The process tests hand the runner a codec of Qt Core5Compat's own.
target_link_libraries(tst_${dir} PRIVATE Qt6::Core5Compat)
