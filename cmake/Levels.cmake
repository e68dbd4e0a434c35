# The library's code is layered in dependency levels, and shipped as one
# shared library, libzorvan.so (target zorvan): loading one library instead
# of nine spares the dynamic loader a symbol search through eight more
# objects for every relocation, and the look-ups from one level into another
# (docs/benchmarks.md, "Start-up"). Each level is an object library of its
# own, compiled once; zorvan links them all. The layering is still checked
# at link time: each level's objects are also linked, with --no-undefined,
# into a check library of their own (zorvan_check_<name>, under
# levelcheck/, loaded by nothing) that links only the levels below it, so
# code that reaches up a level fails to build.
#
#   zorvan_add_level(<name> FOLDERS <dir>... [USES <level>...] [QT <module>...]
#                    [LIBRARIES <target>...] [PCH <header>])
#
# makes the object library zorvan_<name> from every source under the folders
# and records, for each folder, which level it belongs to in
# ZORVAN_LEVEL_OF_<dir> (the subsystems' cmake/<dir>.cmake add sources and
# links to it). Programs and libraries link zorvan, never a level: linking an
# object library would copy its code into them.

set(ZORVAN_LEVELS "" CACHE INTERNAL "")
set(ZORVAN_BOUND_LOCALLY "" CACHE INTERNAL "")
# The libraries of ours that no level links and the levels load beside
# themselves when first needed (foundation/ondemandlibrary.h).
set(ZORVAN_LOADED_LIBRARIES "" CACHE INTERNAL "")

# A shared library of ours binds its own functions and data to itself, not
# through the dynamic loader's symbol search (docs/benchmarks.md,
# "Start-up"); what binding data adds to binding functions alone is mostly
# vtables, type information and meta-objects. It is sound because no program
# copies our data into itself (every Qt program is built with -fPIC, so it
# reaches a library's variables through its GOT), and because no header of
# ours defines a writable variable inline, which each library would then
# keep a copy of (the level_data test, cmake/CheckLevelData.cmake, checks
# every library listed here).
function(zorvan_bind_locally target)
    target_link_options(${target} PRIVATE LINKER:-Bsymbolic)
    set(ZORVAN_BOUND_LOCALLY ${ZORVAN_BOUND_LOCALLY} ${target} CACHE INTERNAL "")
endfunction()

# A library of its own that the library does not link, made of SOURCES taken
# out of the level being defined (ZORVAN_TARGET): the library loads it from
# beside itself on first use (resolveOnDemandLibrary), so what it brings
# costs nothing at start, and an installation ships it. LINK: its
# target_link_libraries arguments. BESIDE_LEVEL: it is built before the
# level, for every program that links the library.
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
        # One that links the library cannot be built before it; the build
        # makes it all the same.
        if(NOT "zorvan" IN_LIST L_LINK)
            add_dependencies(${ZORVAN_TARGET} ${name})
        endif()
    endif()
    set(_loaded ${ZORVAN_LOADED_LIBRARIES} ${name})
    list(REMOVE_DUPLICATES _loaded)
    set(ZORVAN_LOADED_LIBRARIES ${_loaded} CACHE INTERNAL "")
endfunction()

# The dynamic loader resolves every symbol relocation by searching the
# program's libraries in the order of its needed list, and Qt's own libraries
# are bound at load: some 20,000 searches before main. A program lists the
# library ahead of the libraries it links, so each of those searches would
# pass the library's symbol table first. So the library asks the programs
# that link it to list its main Qt libraries and the C and C++ runtimes
# ahead of everything: they are loaded with it all the same, only searched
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
    add_library(${target} OBJECT ${sources} ${_placeholder})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${target} PUBLIC
        ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    set(qt)
    foreach(m IN LISTS L_QT)
        list(APPEND qt Qt6::${m})
    endforeach()
    set(uses)
    set(checks)
    foreach(u IN LISTS L_USES)
        list(APPEND uses zorvan_${u})
        list(APPEND checks zorvan_check_${u})
    endforeach()
    # Only for the headers, definitions and outside libraries of the levels
    # below: an object library takes no code from the object libraries it
    # names.
    target_link_libraries(${target} PUBLIC ${uses} ${qt} ${L_LIBRARIES})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(L_PCH)
        target_precompile_headers(${target} PRIVATE ${L_PCH})
    endif()
    # The layering check: this level's code with the levels below it only.
    # The fuzz build, whose sanitizers leave their runtime's symbols
    # undefined, has none.
    if(NOT ZORVAN_FUZZ)
        add_library(zorvan_check_${name} SHARED)
        set_target_properties(zorvan_check_${name} PROPERTIES
            LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/levelcheck)
        target_link_libraries(zorvan_check_${name} PRIVATE ${target} PUBLIC ${checks})
        target_link_options(zorvan_check_${name} PRIVATE -Wl,--no-undefined)
    endif()
    set(ZORVAN_LEVELS ${ZORVAN_LEVELS} ${target} CACHE INTERNAL "")
    set(ZORVAN_LEVEL_FOLDERS_${target} ${L_FOLDERS} CACHE INTERNAL "")
endfunction()

# The one shared library of every level, made once every level and every
# subsystem's cmake/<dir>.cmake has given its sources and links. A program
# or library that uses the library links zorvan.
function(zorvan_add_library)
    set(_source ${PROJECT_BINARY_DIR}/generated/zorvan_library.cpp)
    if(NOT EXISTS ${_source})
        file(WRITE ${_source} "// The library: every level's objects, linked once.\n")
    endif()
    add_library(zorvan SHARED ${_source})
    set_target_properties(zorvan PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
    # The levels' objects and the outside libraries they link...
    target_link_libraries(zorvan PRIVATE ${ZORVAN_LEVELS})
    # ...and, for what links zorvan in this tree, their headers, definitions
    # and outside libraries (an object library named in an interface gives
    # no code); an installed zorvan gives its own (cmake/Install.cmake).
    target_link_libraries(zorvan INTERFACE "$<BUILD_INTERFACE:${ZORVAN_LEVELS}>")
    if(NOT ZORVAN_FUZZ)
        target_link_options(zorvan PRIVATE -Wl,--no-undefined)
    endif()
    zorvan_bind_locally(zorvan)
    zorvan_searched_first(zorvan QT Widgets Gui Core RUNTIME)
    # lld gives the library's symbol hash table twice mold's buckets: every
    # look-up that reaches the library walks chains half as long (0.3 M
    # fewer instructions to the IDE window's first paint); the link takes
    # half a second.
    if(ZORVAN_FAST_LINKER AND ZORVAN_LLD)
        target_link_options(zorvan PRIVATE -fuse-ld=lld)
    endif()
endfunction()
