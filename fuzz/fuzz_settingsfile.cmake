# The settings-file store and what it needs, compiled into the fuzz target
# with instrumentation (see fuzz/CMakeLists.txt).
set(FUZZ_SOURCES
    foundation/xml/settingsfile.cpp
    foundation/lockfile.cpp
    foundation/path.cpp)
