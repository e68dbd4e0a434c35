# The code editors check spelling through Hunspell: a library of its own,
# zorvan_hunspell, that no level links; the spelling checker loads it beside
# the levels with the first dictionary (editor/spellingdictionary.h).
set(_hunspell_sources ${PROJECT_SOURCE_DIR}/editor/hunspelldictionary.cpp)
get_target_property(_editors_sources ${ZORVAN_TARGET} SOURCES)
list(REMOVE_ITEM _editors_sources ${_hunspell_sources})
set_property(TARGET ${ZORVAN_TARGET} PROPERTY SOURCES ${_editors_sources})

add_library(zorvan_hunspell SHARED ${_hunspell_sources})
set_target_properties(zorvan_hunspell PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
# It uses the level's headers alone, so the level can have it built beside
# itself for every program that links it.
target_include_directories(zorvan_hunspell PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(zorvan_hunspell PRIVATE Qt6::Core PkgConfig::HUNSPELL)
target_compile_options(zorvan_hunspell PRIVATE -Wall -Wextra -Wno-unused-parameter)
if(NOT ZORVAN_FUZZ)
    target_link_options(zorvan_hunspell PRIVATE -Wl,--no-undefined)
endif()
zorvan_bind_locally(zorvan_hunspell)
add_dependencies(${ZORVAN_TARGET} zorvan_hunspell)
list(APPEND ZORVAN_LOADED_LIBRARIES zorvan_hunspell)
list(REMOVE_DUPLICATES ZORVAN_LOADED_LIBRARIES)
set(ZORVAN_LOADED_LIBRARIES ${ZORVAN_LOADED_LIBRARIES} CACHE INTERNAL "")
