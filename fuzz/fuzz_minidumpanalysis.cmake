# The crash reporter's analysis and the archive reader, compiled into the fuzz
# target with instrumentation; Breakpad's processor is linked (and, under
# ZORVAN_FUZZ, instrumented too: see fuzz/CMakeLists.txt).
set(FUZZ_SOURCES
    crashreport/minidumpanalysis.cpp
    crashreport/symbolarchive.cpp
    crashreport/symbolarchivesymbolsupplier.cpp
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
# Besides the project's library (or, under ZORVAN_FUZZ, besides the sources above).
set(FUZZ_LIBRARIES breakpad::processor)
set(FUZZ_LIBRARIES_REPLAY crashreporter)
set(FUZZ_DEFINITIONS ZORVAN_MINIDUMP_TESTDATA_DIR="${ZORVAN_MINIDUMP_TESTDATA_DIR}")
