# The code editors check spelling through Hunspell: a library of its own,
# zorvan_hunspell, that no level links; the spelling checker loads it beside
# the levels with the first dictionary (editor/spellingdictionary.h).
zorvan_loaded_library(zorvan_hunspell BESIDE_LEVEL
    SOURCES ${PROJECT_SOURCE_DIR}/editor/hunspelldictionary.cpp
    LINK PRIVATE Qt6::Core PkgConfig::HUNSPELL)
