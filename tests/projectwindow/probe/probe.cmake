# Two stand-in device databases for the probe library's tests: one complete,
# one without the info entry point. Their paths reach the suite as
# definitions.
if(NOT TARGET probedevices)
    add_library(probedevices MODULE ${CMAKE_CURRENT_LIST_DIR}/probedevices.c)
    add_library(probedevices_noinfo MODULE ${CMAKE_CURRENT_LIST_DIR}/probedevices.c)
    target_compile_definitions(probedevices_noinfo PRIVATE PROBE_WITHOUT_GETINFO)
endif()
