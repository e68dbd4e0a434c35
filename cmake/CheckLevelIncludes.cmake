# Fails when a file includes a header from a folder of a higher level than
# its own. The link rule catches calls upward; this also catches a header
# included for its inline code or its types alone.
#
#   cmake -DSOURCE_DIR=<root> -DLEVELS="<folders of level 0>|<of level 1>|..."
#         [-DEXTRA="<folder>=<level index>;..."] -P CheckLevelIncludes.cmake
#
# Folders of one level are separated by commas.
string(REPLACE "|" ";" _levels "${LEVELS}")
set(_index 0)
foreach(_level IN LISTS _levels)
    string(REPLACE "," ";" _folders "${_level}")
    foreach(_folder IN LISTS _folders)
        set(_rank_${_folder} ${_index})
    endforeach()
    math(EXPR _index "${_index} + 1")
endforeach()
foreach(_pair IN LISTS EXTRA)
    string(REPLACE "=" ";" _pair "${_pair}")
    list(GET _pair 0 _folder)
    list(GET _pair 1 _rank)
    set(_rank_${_folder} ${_rank})
endforeach()

set(_faults "")
foreach(_name IN LISTS _levels EXTRA)
    string(REGEX REPLACE "=.*" "" _name "${_name}")
    string(REPLACE "," ";" _folders "${_name}")
    foreach(_folder IN LISTS _folders)
        if(NOT IS_DIRECTORY ${SOURCE_DIR}/${_folder})
            continue()
        endif()
        file(GLOB_RECURSE _files ${SOURCE_DIR}/${_folder}/*.h ${SOURCE_DIR}/${_folder}/*.cpp)
        foreach(_file IN LISTS _files)
            file(STRINGS ${_file} _includes REGEX "^#include \"[a-z0-9_]+/")
            foreach(_line IN LISTS _includes)
                string(REGEX REPLACE "^#include \"([a-z0-9_]+)/.*" "\\1" _target "${_line}")
                if(DEFINED _rank_${_target} AND _rank_${_target} GREATER _rank_${_folder})
                    file(RELATIVE_PATH _rel ${SOURCE_DIR} ${_file})
                    string(APPEND _faults "  ${_rel}: ${_line}\n")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()
if(_faults)
    message(FATAL_ERROR "Headers included from a higher level:\n${_faults}")
endif()
