# Every header of the library must compile on its own: for each level, a
# target compiles one translation unit per header that includes nothing but
# that header (twice, so that a missing include guard shows too), except the
# headers another header includes first, which its unit checks. No moc, so
# nothing hides a missing include of the library.
#
# With clang at hand, the units are parsed by clang only (-fsyntax-only)
# against a precompiled header of the system headers (Qt, the standard
# library, zlib) that the level's headers and those of the levels below it
# name: clang reads such a header lazily, so a unit costs what its own
# library headers cost. What the check then proves is that each header
# includes the library headers it needs; the system headers a header names
# are compiled with it by the level's own sources. A passed check is kept
# (cmake/headercheck-cache.py), so that another checkout or a rebuilt tree
# does not parse unchanged headers again. Without clang, every unit is
# compiled whole by the project's compiler.
option(ZORVAN_HEADER_CHECK "Compile every library header on its own" ON)
find_program(ZORVAN_HEADER_CHECK_CLANG NAMES clang++ clang++-14
    DOC "clang that parses the header check's units (empty: the project's compiler)")

# The headers of one level, relative to the source tree.
function(zorvan_level_headers level_target out)
    set(headers)
    foreach(dir IN LISTS ZORVAN_LEVEL_FOLDERS_${level_target})
        file(GLOB_RECURSE _headers CONFIGURE_DEPENDS
            RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.h)
        list(APPEND headers ${_headers})
    endforeach()
    set(${out} ${headers} PARENT_SCOPE)
endfunction()

# A header whose first directive after "#pragma once" includes another header
# of the library has that header parsed first, with nothing before it, in its
# own unit (twice, guard included): that header needs no unit of its own.
# Worked out at every configure, so a fresh build always follows the sources;
# in a build tree, an edit of a first include counts from the next configure.
function(zorvan_headers_checked_by_others out)
    set(all)
    foreach(level IN LISTS ZORVAN_LEVELS)
        zorvan_level_headers(${level} headers)
        list(APPEND all ${headers})
    endforeach()
    set(covered)
    foreach(h IN LISTS all)
        file(STRINGS ${PROJECT_SOURCE_DIR}/${h} directives REGEX "^[ \t]*#" LIMIT_COUNT 3)
        foreach(line IN LISTS directives)
            if(line MATCHES "^[ \t]*#[ \t]*pragma[ \t]+once")
                continue()
            endif()
            if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
                list(FIND all "${CMAKE_MATCH_1}" at)
                if(at GREATER -1)
                    list(APPEND covered "${CMAKE_MATCH_1}")
                endif()
            endif()
            break()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES covered)
    set(${out} ${covered} PARENT_SCOPE)
endfunction()

# The system headers (#include <...>) the headers of a level and of the
# levels below it name, as the body of a header.
function(zorvan_level_system_includes level_target out)
    list(FIND ZORVAN_LEVELS ${level_target} rank)
    set(includes)
    foreach(level IN LISTS ZORVAN_LEVELS)
        list(FIND ZORVAN_LEVELS ${level} at)
        if(at GREATER rank)
            break()
        endif()
        zorvan_level_headers(${level} headers)
        foreach(h IN LISTS headers)
            file(STRINGS ${PROJECT_SOURCE_DIR}/${h} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
            foreach(line IN LISTS lines)
                string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*(<[^>]+>).*" "#include \\1" line "${line}")
                list(APPEND includes "${line}")
            endforeach()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES includes)
    list(SORT includes)
    list(JOIN includes "\n" body)
    set(${out} "${body}\n" PARENT_SCOPE)
endfunction()

function(zorvan_add_header_check level_target covered)
    set(units)
    zorvan_level_headers(${level_target} _headers)
    foreach(h IN LISTS _headers)
        if("${h}" IN_LIST covered)
            continue()
        endif()
        string(MAKE_C_IDENTIFIER "${h}" id)
        set(unit ${PROJECT_BINARY_DIR}/headercheck/${id}.cpp)
        file(CONFIGURE OUTPUT ${unit}
             CONTENT "#include \"${h}\"\n#include \"${h}\"\n" @ONLY)
        list(APPEND units ${unit})
    endforeach()
    if(NOT units)
        return()
    endif()
    set(target ${level_target}_headercheck)
    add_library(${target} OBJECT ${units})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF
        UNITY_BUILD OFF)
    # Only the include paths and definitions of the level: nothing is linked.
    target_link_libraries(${target} PRIVATE ${level_target})
    # Headers of a level whose code is built into a library of its own (the
    # web engine's views of the services level, cmake/web.cmake) need that
    # library's outside headers too, and so do the levels above it, whose
    # precompiled header of system headers holds that level's.
    list(FIND ZORVAN_LEVELS ${level_target} rank)
    foreach(level IN LISTS ZORVAN_LEVELS)
        list(FIND ZORVAN_LEVELS ${level} at)
        if(at GREATER rank)
            break()
        endif()
        if(DEFINED ZORVAN_HEADER_CHECK_USES_${level})
            target_link_libraries(${target} PRIVATE ${ZORVAN_HEADER_CHECK_USES_${level}})
        endif()
    endforeach()
    # Parsing is what is checked; code generation would only cost time.
    target_compile_options(${target} PRIVATE -O0 -g0)
    if(ZORVAN_HEADER_CHECK_CLANG)
        zorvan_level_system_includes(${level_target} system)
        set(system_header ${PROJECT_BINARY_DIR}/headercheck/${level_target}_system.h)
        file(CONFIGURE OUTPUT ${system_header} CONTENT "${system}" @ONLY)
        target_precompile_headers(${target} PRIVATE ${system_header})
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
            "${PROJECT_SOURCE_DIR}/cmake/headercheck-clang.sh;${ZORVAN_HEADER_CHECK_CLANG}")
    endif()
endfunction()
