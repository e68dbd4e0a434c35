# The probe library's tests load the stand-in device databases.
include(${CMAKE_CURRENT_SOURCE_DIR}/projectwindow/probe/probe.cmake)
add_dependencies(tst_${dir} probedevices probedevices_noinfo)
target_compile_definitions(tst_${dir} PRIVATE
    PROBE_LIBRARY="$<TARGET_FILE:probedevices>"
    PROBE_LIBRARY_NOINFO="$<TARGET_FILE:probedevices_noinfo>")
