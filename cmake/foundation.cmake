# The bzip2 archive streams call libbzip2 through a library of their own,
# zorvan_bzip2, that no level links; the streams load it beside the levels
# when the first one is opened (foundation/archive/bzip2library.h).
zorvan_loaded_library(zorvan_bzip2 BESIDE_LEVEL
    SOURCES ${PROJECT_SOURCE_DIR}/foundation/archive/bzip2functions.cpp
    LINK PRIVATE Qt6::Core BZip2::BZip2)
# Whole archive entries are inflated by libdeflate through a library of its
# own, zorvan_deflate, that no level links; the zlib stream loads it beside
# the levels when it first reads an entry whole
# (foundation/archive/deflatelibrary.h).
zorvan_loaded_library(zorvan_deflate BESIDE_LEVEL
    SOURCES ${PROJECT_SOURCE_DIR}/foundation/archive/deflatewhole.cpp
    LINK PRIVATE Qt6::Core PkgConfig::LIBDEFLATE)
# The levels look the legacy text codecs up through a library of their own,
# zorvan_textcodecs, that no level links, loaded beside the levels with the
# first look-up (foundation/textcodecs.h); the codecs it gives are used
# through their virtual functions.
zorvan_loaded_library(zorvan_textcodecs BESIDE_LEVEL
    SOURCES ${PROJECT_SOURCE_DIR}/foundation/qttextcodecs.cpp
    LINK PRIVATE Qt6::Core5Compat)
