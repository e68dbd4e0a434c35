target_link_libraries(tst_${dir} PRIVATE crashreporter)

target_compile_definitions(tst_${dir} PRIVATE
    ZORVAN_MINIDUMP_TESTDATA_DIR="${ZORVAN_MINIDUMP_TESTDATA_DIR}"
    ZORVAN_BREAKPAD_STACKWALK="$<TARGET_FILE:breakpad_minidump_stackwalk>"
    ZORVAN_PACKSYMBOLS="$<TARGET_FILE:packsymbols>")
add_dependencies(tst_${dir} breakpad_minidump_stackwalk packsymbols)
# The runaway recursion's dumps come from the crash-test host, symbolised
# with its symbols (the symbol store folder and bin/symbols.sym).
if(TARGET crashtesthost)
    target_compile_definitions(tst_${dir} PRIVATE
        ZORVAN_CRASHTESTHOST="$<TARGET_FILE:crashtesthost>"
        ZORVAN_CRASHTESTHOST_SYMBOLS="${PROJECT_BINARY_DIR}/tools/symbolstore"
        ZORVAN_CRASHTESTHOST_ARCHIVE="${PROJECT_BINARY_DIR}/bin/symbols.sym")
    add_dependencies(tst_${dir} crashtesthost symbolarchive)
endif()
# The program tests run the built crashreport.
if(TARGET crashreport)
    add_dependencies(tst_${dir} crashreport)
endif()
