target_link_libraries(tst_${dir} PRIVATE crashreporter)

target_compile_definitions(tst_${dir} PRIVATE
    ZORVAN_MINIDUMP_TESTDATA_DIR="${ZORVAN_MINIDUMP_TESTDATA_DIR}"
    ZORVAN_BREAKPAD_STACKWALK="$<TARGET_FILE:breakpad_minidump_stackwalk>"
    ZORVAN_PACKSYMBOLS="$<TARGET_FILE:packsymbols>")
add_dependencies(tst_${dir} breakpad_minidump_stackwalk packsymbols)
# The program tests run the built crashreport.
if(TARGET crashreport)
    add_dependencies(tst_${dir} crashreport)
endif()
