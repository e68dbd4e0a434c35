# The IDE window prints the editors through Qt's printer and print dialog.
# Qt PrintSupport is a tenth of the dynamic loader's work when every level is
# loaded, so the one file that uses it is a library of its own,
# zorvan_printer, that no level links: the IDE window loads it beside the
# levels with its first print (ide/ideprinter.h).
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)

# The editors' print interface is all it needs of the levels.
zorvan_loaded_library(zorvan_printer BESIDE_LEVEL
    SOURCES ${PROJECT_SOURCE_DIR}/ide/ideprinter.cpp
    LINK PUBLIC zorvan PRIVATE Qt6::PrintSupport)
target_sources(zorvan_printer PRIVATE ${PROJECT_SOURCE_DIR}/ide/ideprinter.h)
