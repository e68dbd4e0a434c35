# Remote pages in the web tests come from a python3 http.server on loopback.
find_program(ZORVAN_PYTHON3 NAMES python3 REQUIRED)
target_compile_definitions(tst_${dir} PRIVATE ZORVAN_PYTHON3="${ZORVAN_PYTHON3}")
# Debugger expressions are read from the debugger views' simulated engine.
target_link_libraries(tst_${dir} PRIVATE debugviewshost)
# The web engine's views are a library no level links (web/webviews.h); the
# suites that drive those views link it.
target_link_libraries(tst_${dir} PRIVATE zorvan_webengine)
