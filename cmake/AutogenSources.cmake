# Makes moc run again for every target whose list of sources changed.
#
# With Ninja, a target's AUTOMOC step (<target>_autogen/timestamp) has one
# explicit input, the moc program; everything else comes from the dependency
# file written by its last run, which names the sources and headers moc saw
# then. The list of files moc must look at is in AutogenInfo.json, which
# CMake rewrites when a CONFIGURE_DEPENDS glob finds a new file, but that file
# is no input of the step (and AUTOGEN_TARGET_DEPENDS only orders the step,
# it adds no input). So a checkout that only adds files (a new Qt class, a
# test with its own "x.moc") changes nothing the step depends on: moc does not
# run, and the link misses the new class's meta-object code. An added file
# that an existing, changed source includes hides the fault, which is why it
# shows now and then.
#
# At the end of every configure, each target with AUTOMOC gets its final list
# of sources compared with the one recorded at the configure before; when it
# differs, the step's stamp is removed, so the next build runs it.
#
# The same pass gives every such target the moc launcher of
# cmake/moc-cache.py, which keeps moc's outputs for the next checkout
# (-DZORVAN_MOC_CACHE=OFF runs moc itself).
option(ZORVAN_MOC_CACHE "Keep moc's outputs in a cache for fresh checkouts" ON)
set(_zorvan_moc_launcher "")
# The system's Python: a version manager's shim in PATH costs more to start
# than a cached moc call.
find_program(ZORVAN_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT ZORVAN_PYTHON3)
    find_program(ZORVAN_PYTHON3 NAMES python3)
endif()
if(ZORVAN_MOC_CACHE AND TARGET Qt6::moc)
    get_target_property(_zorvan_moc Qt6::moc IMPORTED_LOCATION)
    # Qt's include folders (moc-cache.py shows moc these and the project's
    # own only): the one holding the module folders, and the mkspec.
    get_target_property(_zorvan_qt_folders Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
    list(FILTER _zorvan_qt_folders EXCLUDE REGEX "/QtCore$")
    list(JOIN _zorvan_qt_folders ":" _zorvan_qt_folders)
    if(ZORVAN_PYTHON3 AND _zorvan_moc)
        set(_zorvan_moc_launcher ${CMAKE_BINARY_DIR}/moc-cached)
        file(CONFIGURE OUTPUT ${_zorvan_moc_launcher}.in CONTENT [=[#!/bin/sh
exec "@ZORVAN_PYTHON3@" -S "@PROJECT_SOURCE_DIR@/cmake/moc-cache.py" "@PROJECT_SOURCE_DIR@" "@CMAKE_BINARY_DIR@" "@_zorvan_qt_folders@" "@_zorvan_moc@" "$@"
]=] @ONLY)
        file(COPY_FILE ${_zorvan_moc_launcher}.in ${_zorvan_moc_launcher} ONLY_IF_DIFFERENT)
        file(CHMOD ${_zorvan_moc_launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
            GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endif()

function(_zorvan_autogen_follows_sources target)
    get_target_property(_sources ${target} SOURCES)
    list(SORT _sources)
    string(SHA1 _digest "${_sources}")
    get_target_property(_bin ${target} BINARY_DIR)
    get_target_property(_autogen ${target} AUTOGEN_BUILD_DIR)
    if(NOT _autogen)
        set(_autogen ${_bin}/${target}_autogen)
    endif()
    set(_record ${_bin}/CMakeFiles/${target}_autogen.sources)
    if(EXISTS ${_record})
        file(READ ${_record} _old)
    else()
        set(_old "")
    endif()
    if(NOT _old STREQUAL _digest)
        file(REMOVE ${_autogen}/timestamp)
        file(WRITE ${_record} "${_digest}")
    endif()
endfunction()

function(_zorvan_autogen_follows)
    zorvan_targets_with(AUTOMOC _targets)
    foreach(t IN LISTS _targets)
        _zorvan_autogen_follows_sources(${t})
        if(_zorvan_moc_launcher)
            set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE ${_zorvan_moc_launcher})
        endif()
    endforeach()
endfunction()

# Deferred to the end of the top directory: every target exists then, with
# the sources that later files (cmake/<subsystem>.cmake, tests.cmake) added.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _zorvan_autogen_follows)
