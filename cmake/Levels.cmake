# The library is one shared library per dependency level. A level links only
# the levels below it, and every shared library is linked with
# --no-undefined, so code that reaches up a level fails to link.
#
#   zorvan_add_level(<name> FOLDERS <dir>... [USES <level>...] [QT <module>...]
#                    [LIBRARIES <target>...] [PCH <header>])
#
# makes the target zorvan_<name> from every source under the folders and
# records, for each folder, which target it belongs to in ZORVAN_LEVEL_OF_<dir>
# (the tests and the subsystems' cmake/<dir>.cmake read it).

set(ZORVAN_LEVELS "" CACHE INTERNAL "")
set(ZORVAN_BOUND_LOCALLY "" CACHE INTERNAL "")
# The libraries of ours that no level links and the levels load beside
# themselves when first needed (foundation/ondemandlibrary.h).
set(ZORVAN_LOADED_LIBRARIES "" CACHE INTERNAL "")

# A shared library of ours binds its own functions and data to itself, not
# through the dynamic loader's symbol search: a third of the symbol look-ups
# when every level is loaded (docs/benchmarks.md, "Start-up"); what binding
# data adds to binding functions alone is mostly vtables, type information
# and meta-objects. It is sound because no program copies our data into
# itself (every Qt program is built with -fPIC, so it reaches a library's
# variables through its GOT), and because no header of ours defines a
# writable variable inline, which each library would then keep a copy of
# (the level_data test, cmake/CheckLevelData.cmake, checks every library
# listed here).
function(zorvan_bind_locally target)
    target_link_options(${target} PRIVATE LINKER:-Bsymbolic)
    set(ZORVAN_BOUND_LOCALLY ${ZORVAN_BOUND_LOCALLY} ${target} CACHE INTERNAL "")
endfunction()

# A library of its own that no level links, made of SOURCES taken out of the
# level being defined (ZORVAN_TARGET): the level loads it from beside itself
# on first use (resolveOnDemandLibrary), so what it brings costs nothing at
# start, and an installation ships it. LINK: its target_link_libraries
# arguments. BESIDE_LEVEL: it does not link the level, which then has it
# built for every program that links the level.
function(zorvan_loaded_library name)
    cmake_parse_arguments(L "BESIDE_LEVEL" "" "SOURCES;LINK" ${ARGN})
    get_target_property(_level_sources ${ZORVAN_TARGET} SOURCES)
    list(REMOVE_ITEM _level_sources ${L_SOURCES})
    set_property(TARGET ${ZORVAN_TARGET} PROPERTY SOURCES ${_level_sources})
    add_library(${name} SHARED ${L_SOURCES})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
    target_link_libraries(${name} ${L_LINK})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(NOT ZORVAN_FUZZ)
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    zorvan_bind_locally(${name})
    if(L_BESIDE_LEVEL)
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
        add_dependencies(${ZORVAN_TARGET} ${name})
    endif()
    set(_loaded ${ZORVAN_LOADED_LIBRARIES} ${name})
    list(REMOVE_DUPLICATES _loaded)
    set(ZORVAN_LOADED_LIBRARIES ${_loaded} CACHE INTERNAL "")
endfunction()

# The dynamic loader resolves every symbol relocation by searching the
# program's libraries in the order of its needed list, and Qt's own libraries
# are bound at load: some 20,000 searches before main. A program lists the
# levels ahead of the libraries they link, so each of those searches passed
# every level's symbol table first (a sixth of the start-up of a program
# that loads all nine). So a level asks the programs that link it to list
# its main Qt libraries, and the lowest level the C and C++ runtimes, ahead
# of everything: they are loaded with the level all the same, only searched
# sooner (docs/benchmarks.md, "Start-up").
function(zorvan_searched_first target)
    # A sanitizer's runtime must come first itself.
    if(ZORVAN_FUZZ)
        return()
    endif()
    cmake_parse_arguments(S "RUNTIME" "" "QT" ${ARGN})
    set(first)
    foreach(m IN ITEMS Widgets Gui Core)
        if(m IN_LIST S_QT)
            list(APPEND first $<TARGET_LINKER_FILE:Qt6::${m}>)
        endif()
    endforeach()
    if(S_RUNTIME)
        list(APPEND first -lstdc++ -lm -lc)
    endif()
    if(first)
        list(JOIN first " " first)
        target_link_options(${target} INTERFACE "SHELL:-Wl,--push-state,--no-as-needed ${first} -Wl,--pop-state")
    endif()
endfunction()

function(zorvan_add_level name)
    cmake_parse_arguments(L "" "PCH" "FOLDERS;USES;QT;LIBRARIES" ${ARGN})
    set(target zorvan_${name})
    set(sources)
    foreach(dir IN LISTS L_FOLDERS)
        if(EXISTS ${PROJECT_SOURCE_DIR}/${dir})
            file(GLOB_RECURSE _src CONFIGURE_DEPENDS
                ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h
                ${PROJECT_SOURCE_DIR}/${dir}/*.qrc)
            list(APPEND sources ${_src})
        endif()
        set(ZORVAN_LEVEL_OF_${dir} ${target} CACHE INTERNAL "")
    endforeach()
    # A level whose folders are still empty is a library all the same, so
    # that the levels above can name it.
    set(_placeholder ${PROJECT_BINARY_DIR}/generated/level_${name}.cpp)
    if(NOT EXISTS ${_placeholder})
        file(WRITE ${_placeholder} "// The ${name} level of the library.\n")
    endif()
    add_library(${target} SHARED ${sources} ${_placeholder})
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
    target_include_directories(${target} PUBLIC
        ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    set(qt)
    foreach(m IN LISTS L_QT)
        list(APPEND qt Qt6::${m})
    endforeach()
    set(uses)
    foreach(u IN LISTS L_USES)
        list(APPEND uses zorvan_${u})
    endforeach()
    target_link_libraries(${target} PUBLIC ${uses} ${qt} ${L_LIBRARIES})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(NOT ZORVAN_FUZZ)
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    zorvan_bind_locally(${target})
    if(L_USES)
        zorvan_searched_first(${target} QT ${L_QT})
    else()
        zorvan_searched_first(${target} QT ${L_QT} RUNTIME)
    endif()
    if(L_PCH)
        target_precompile_headers(${target} PRIVATE ${L_PCH})
    endif()
    set(ZORVAN_LEVELS ${ZORVAN_LEVELS} ${target} CACHE INTERNAL "")
    set(ZORVAN_LEVEL_FOLDERS_${target} ${L_FOLDERS} CACHE INTERNAL "")
endfunction()

# The target a folder's code belongs to (zorvan_<level>), or an error.
function(zorvan_level_of dir out)
    if(NOT DEFINED ZORVAN_LEVEL_OF_${dir})
        message(FATAL_ERROR "The folder ${dir} belongs to no level of the library")
    endif()
    set(${out} ${ZORVAN_LEVEL_OF_${dir}} PARENT_SCOPE)
endfunction()

# Links a program (benchmark, fuzz target) with the levels whose folders its
# sources include headers of ("<folder>/x.h"), and with nothing above them,
# so that it builds as soon as those levels are built and is not rebuilt for
# a change in a level it does not use.
function(zorvan_link_levels_used target)
    get_target_property(_sources ${target} SOURCES)
    set(_levels)
    foreach(src IN LISTS _sources)
        if(NOT src MATCHES "\\.(cpp|h)$")
            continue()
        endif()
        file(STRINGS ${src} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
        foreach(line IN LISTS _lines)
            if(line MATCHES "#[ \t]*include[ \t]*\"([^\"/]+)/")
                set(_dir ${CMAKE_MATCH_1})
                if(DEFINED ZORVAN_LEVEL_OF_${_dir})
                    list(APPEND _levels ${ZORVAN_LEVEL_OF_${_dir}})
                endif()
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES _levels)
    target_link_libraries(${target} PRIVATE ${_levels} Qt6::Core)
endfunction()
