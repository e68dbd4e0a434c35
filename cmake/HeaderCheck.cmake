# Every header of the library must compile on its own: for each level, a
# target compiles one translation unit per header that includes nothing but
# that header (twice, so that a missing include guard shows too), except the
# headers another header includes first, which its unit checks. No
# precompiled header and no moc, so nothing hides a missing include.
option(ZORVAN_HEADER_CHECK "Compile every library header on its own" ON)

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
    # Parsing is what is checked; code generation would only cost time.
    target_compile_options(${target} PRIVATE -O0 -g0)
endfunction()
