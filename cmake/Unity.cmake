# Unity builds: the sources of each library level, test suite and test host
# are compiled in batches, one unit including several .cpp files of the same
# folder, so that the Qt and standard headers, and the templates they
# instantiate, are parsed and compiled once a batch instead of once a file.
# A batch's files share one unit: file-local helpers (anonymous namespaces,
# statics) carry names of their own file. A file that cannot share a unit is
# listed with zorvan_unity_exclude.
#
# -DCMAKE_UNITY_BUILD=OFF compiles every file on its own (faster for a
# one-file edit loop; CI builds the unity way).
set(CMAKE_UNITY_BUILD ON CACHE BOOL "Compile sources in batches (unity build)")
set(ZORVAN_UNITY_BATCH 16 CACHE STRING "Source files per unity batch")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZORVAN_UNITY_BATCH})

# Keeps the given sources (absolute or relative to the calling folder) out of
# the unity batches.
function(zorvan_unity_exclude)
    set_source_files_properties(${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# The interpreter's dispatch loop defines short operand macros and is the
# hottest code of the script level: it stays a unit of its own.
zorvan_unity_exclude(${PROJECT_SOURCE_DIR}/script/esmachine.cpp)
# esrun links the script level's objects with this one file's object alone.
zorvan_unity_exclude(${PROJECT_SOURCE_DIR}/foundation/hexception.cpp)

# A unity batch is compiled again whenever one of its files changes, so a
# widely included header whose change should rebuild only the files that use
# it gets those files batched apart: in each target, the sources that reach
# one of these headers come first (cmake/unity-order.py), and so share
# batches with each other rather than with the rest. Their last batch is
# filled up with empty files (build/unity-pad/), so that the rest begins a
# batch of its own. Measured with gui/edit.h, the code editor
# (docs/benchmarks.md, "Build").
set(ZORVAN_UNITY_APART "gui/edit.h" CACHE STRING
    "Headers whose users are batched apart from the other sources (;-list)")

# The targets of the build that compile sources and have the given property
# set, e.g. zorvan_targets_with(AUTOMOC out).
function(zorvan_targets_with property out)
    set(_dirs ${CMAKE_SOURCE_DIR})
    set(found "")
    while(_dirs)
        list(POP_FRONT _dirs dir)
        get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(t IN LISTS _targets)
            get_target_property(_type ${t} TYPE)
            if(_type STREQUAL "INTERFACE_LIBRARY" OR _type STREQUAL "UTILITY")
                continue()
            endif()
            get_target_property(_value ${t} ${property})
            if(_value)
                list(APPEND found ${t})
            endif()
        endforeach()
        get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND _dirs ${_subdirs})
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# The target's sources as absolute paths, in the target's order.
function(_zorvan_unity_sources target out)
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_dir ${target} SOURCE_DIR)
    set(paths "")
    foreach(s IN LISTS _sources)
        if(s MATCHES "^\\$<" OR NOT s MATCHES "\\.cpp$")
            list(APPEND paths "-")
        else()
            get_filename_component(_abs ${s} ABSOLUTE BASE_DIR ${_dir})
            list(APPEND paths ${_abs})
        endif()
    endforeach()
    set(${out} "${paths}" PARENT_SCOPE)
endfunction()

function(_zorvan_unity_order)
    # ZORVAN_PYTHON3: cmake/AutogenSources.cmake
    if(NOT ZORVAN_PYTHON3 OR NOT ZORVAN_UNITY_APART)
        return()
    endif()
    zorvan_targets_with(UNITY_BUILD _targets)
    set(_all "")
    foreach(t IN LISTS _targets)
        _zorvan_unity_sources(${t} _paths)
        list(APPEND _all ${_paths})
    endforeach()
    list(REMOVE_DUPLICATES _all)
    list(REMOVE_ITEM _all "-")
    list(JOIN _all "\n" _text)
    file(WRITE ${CMAKE_BINARY_DIR}/CMakeFiles/unity-sources.txt "${_text}\n")
    execute_process(COMMAND ${ZORVAN_PYTHON3} -S ${PROJECT_SOURCE_DIR}/cmake/unity-order.py
                            ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/CMakeFiles/unity-sources.txt
                            ${ZORVAN_UNITY_APART}
                    OUTPUT_VARIABLE _apart RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0)
        message(WARNING "unity-order.py failed; unity batches keep the sources' order")
        return()
    endif()
    string(REPLACE "\n" ";" _apart "${_apart}")
    foreach(p IN LISTS _apart)
        set("_apart:${p}" ON)
    endforeach()
    foreach(t IN LISTS _targets)
        get_target_property(_sources ${t} SOURCES)
        _zorvan_unity_sources(${t} _paths)
        set(_first "")
        set(_rest "")
        set(_batched_first 0)
        set(_batched_rest 0)
        foreach(s p IN ZIP_LISTS _sources _paths)
            set(_batched 0)
            if(NOT p STREQUAL "-")
                get_source_file_property(_skip ${p} TARGET_DIRECTORY ${t} SKIP_UNITY_BUILD_INCLUSION)
                if(NOT _skip)
                    set(_batched 1)
                endif()
            endif()
            if(DEFINED "_apart:${p}")
                list(APPEND _first "${s}")
                math(EXPR _batched_first "${_batched_first} + ${_batched}")
            else()
                list(APPEND _rest "${s}")
                math(EXPR _batched_rest "${_batched_rest} + ${_batched}")
            endif()
        endforeach()
        if(NOT _first)
            continue()
        endif()
        get_target_property(_size ${t} UNITY_BUILD_BATCH_SIZE)
        set(_pads "")
        if(_size GREATER 0 AND _batched_rest GREATER 0)
            math(EXPR _missing "(${_size} - ${_batched_first} % ${_size}) % ${_size}")
        else()
            set(_missing 0)
        endif()
        if(_missing GREATER 0)
            foreach(i RANGE 1 ${_missing})
                set(_pad ${CMAKE_BINARY_DIR}/unity-pad/pad_${i}.cpp)
                if(NOT EXISTS ${_pad})
                    file(WRITE ${_pad} "// Fills a unity batch, so that the sources after it begin one of their own.\n")
                endif()
                list(APPEND _pads ${_pad})
            endforeach()
        endif()
        set_property(TARGET ${t} PROPERTY SOURCES ${_first} ${_pads} ${_rest})
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _zorvan_unity_order)
