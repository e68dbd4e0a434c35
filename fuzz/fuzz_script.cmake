# The script interpreter, compiled into the fuzz target with instrumentation
# (see fuzz/CMakeLists.txt).
file(GLOB FUZZ_SOURCES RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/script/*.cpp)
list(APPEND FUZZ_SOURCES foundation/hexception.cpp)
