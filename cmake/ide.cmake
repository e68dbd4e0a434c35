# The IDE window prints the editors through Qt's printer and print dialog.
# Qt PrintSupport is a tenth of the dynamic loader's work when every level is
# loaded, so the one file that uses it is a library of its own,
# zorvan_printer, that no level links: the IDE window loads it beside the
# levels with its first print (ide/ideprinter.h).
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)

set(_printer_sources ${PROJECT_SOURCE_DIR}/ide/ideprinter.cpp)
get_target_property(_ide_sources ${ZORVAN_TARGET} SOURCES)
list(REMOVE_ITEM _ide_sources ${_printer_sources})
set_property(TARGET ${ZORVAN_TARGET} PROPERTY SOURCES ${_ide_sources})

add_library(zorvan_printer SHARED ${_printer_sources} ${PROJECT_SOURCE_DIR}/ide/ideprinter.h)
set_target_properties(zorvan_printer PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
# The editors' print interface is all it needs of the levels, so the IDE
# level can have it built beside itself for every program that links it.
target_link_libraries(zorvan_printer PUBLIC zorvan_editors PRIVATE Qt6::PrintSupport)
target_compile_options(zorvan_printer PRIVATE -Wall -Wextra -Wno-unused-parameter)
if(NOT ZORVAN_FUZZ)
    target_link_options(zorvan_printer PRIVATE -Wl,--no-undefined)
endif()
zorvan_bind_locally(zorvan_printer)
add_dependencies(${ZORVAN_TARGET} zorvan_printer)
list(APPEND ZORVAN_LOADED_LIBRARIES zorvan_printer)
list(REMOVE_DUPLICATES ZORVAN_LOADED_LIBRARIES)
set(ZORVAN_LOADED_LIBRARIES ${ZORVAN_LOADED_LIBRARIES} CACHE INTERNAL "")
