# Makes moc run again for a target whose list of sources changed.
#
# With Ninja, AUTOMOC's step is out of date only when a file named in its
# dependency file changed, and that file lists the sources moc saw last time:
# a source added by a later checkout (found by the CONFIGURE_DEPENDS globs,
# which re-run CMake) would be compiled before its "x.moc" exists. Whenever
# the list differs from the one recorded at the last configure, the step's
# stamp is removed, so the next build runs it.
function(zorvan_autogen_follows_sources target)
    get_target_property(_sources ${target} SOURCES)
    list(SORT _sources)
    string(SHA1 _digest "${_sources}")
    get_target_property(_bin ${target} BINARY_DIR)
    set(_record ${_bin}/CMakeFiles/${target}_autogen.sources)
    if(EXISTS ${_record})
        file(READ ${_record} _old)
    else()
        set(_old "")
    endif()
    if(NOT _old STREQUAL _digest)
        file(REMOVE ${_bin}/${target}_autogen/timestamp)
        file(WRITE ${_record} "${_digest}")
    endif()
endfunction()
