# Fails when a level library defines a writable variable that a header of
# ours declares inline (an inline or template static member, an inline
# variable, a static local of an inline function). Each level binds its own
# data to itself (cmake/Levels.cmake), so every level and every host that
# includes such a header keeps its own copy, and a value set in one is not
# seen in another. Such a variable belongs in one .cpp file.
#
#   cmake -DREADELF=<readelf> -DLIBRARIES="<library>;..." -P CheckLevelData.cmake
#
# The copies Qt's and the standard library's templates make (meta-type id
# caches, converter registrations, guard variables) hold nothing a second
# copy could disagree on, and are left alone.
cmake_minimum_required(VERSION 3.25)
set(_allowed "^_ZGV|^_ZZ?NK?(11QMetaTypeId|18QMetaTypeIdQObject|9QMetaType|9QtPrivate|St|9__gnu_cxx)|^_ZZ?St")
set(_faults "")
foreach(_library IN LISTS LIBRARIES)
    execute_process(COMMAND ${READELF} -W -S ${_library} OUTPUT_VARIABLE _sections RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "${READELF} could not read ${_library}")
    endif()
    # The writable sections a variable can live in, by index; the ones made
    # read-only after relocation (.data.rel.ro) hold nothing that changes.
    set(_writable "")
    string(REPLACE "\n" ";" _sections "${_sections}")
    foreach(_line IN LISTS _sections)
        if(_line MATCHES "^ *\\[ *([0-9]+)\\] +([^ ]+) +[A-Z_0-9]+ +[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +([A-Za-z]*)")
            set(_index ${CMAKE_MATCH_1})
            set(_name ${CMAKE_MATCH_2})
            set(_flags ${CMAKE_MATCH_3})
            if(_flags MATCHES "W" AND NOT _name MATCHES "^\\.data\\.rel\\.ro")
                list(APPEND _writable ${_index})
            endif()
        endif()
    endforeach()
    execute_process(COMMAND ${READELF} -W --dyn-syms ${_library} OUTPUT_VARIABLE _symbols)
    string(REPLACE "\n" ";" _symbols "${_symbols}")
    foreach(_line IN LISTS _symbols)
        # Num: Value Size Type Bind Vis Ndx Name
        if(_line MATCHES "^ *[0-9]+: +[0-9a-f]+ +[0-9]+ +(OBJECT|TLS) +(WEAK|UNIQUE) +[A-Z]+ +([0-9]+) +([^ @]+)")
            set(_index ${CMAKE_MATCH_3})
            set(_symbol ${CMAKE_MATCH_4})
            if(_index IN_LIST _writable AND NOT _symbol MATCHES "${_allowed}")
                get_filename_component(_file ${_library} NAME)
                string(APPEND _faults "  ${_file}: ${_symbol}\n")
            endif()
        endif()
    endforeach()
endforeach()
if(_faults)
    message(FATAL_ERROR "Writable variables defined inline in a header (define each in one .cpp file; "
                        "c++filt names them):\n${_faults}")
endif()
