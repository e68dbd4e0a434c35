# The archive reader and what it needs, compiled into the fuzz target with
# instrumentation (see fuzz/CMakeLists.txt).
set(FUZZ_SOURCES
    foundation/hexception.cpp
    foundation/path.cpp
    foundation/fileoperations.cpp
    foundation/archive/packagearchive.cpp
    foundation/archive/packagearchivefile.cpp
    foundation/archive/packagearchiveiofileinterface.cpp
    foundation/archive/packagearchiveiofile.cpp
    foundation/archive/packagearchivecompressedinputfile.cpp
    foundation/archive/packagearchivecompressedgzinputfile.cpp
    foundation/archive/packagearchivecompressedbzinputfile.cpp
    foundation/archive/packagearchivecompressedoutputfile.cpp
    foundation/archive/packagearchivecompressedgzoutputfile.cpp
    foundation/archive/packagearchivecompressedbzoutputfile.cpp)
