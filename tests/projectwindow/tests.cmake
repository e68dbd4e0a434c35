# Project values in the editor tests come from the project tests' host.
target_link_libraries(tst_${dir} PRIVATE projecthost)
# The target selection dialog's tests load the stand-in device databases.
include(${CMAKE_CURRENT_SOURCE_DIR}/projectwindow/probe/probe.cmake)
add_dependencies(tst_${dir} probedevices probedevices_noinfo)
target_compile_definitions(tst_${dir} PRIVATE PROBE_LIBRARY="$<TARGET_FILE:probedevices>")
