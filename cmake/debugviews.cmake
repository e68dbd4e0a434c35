# The source indexer parses C and C++ files through libclang 14's C interface
# (Debian: libclang-14-dev).
set(ZORVAN_LLVM_DIR /usr/lib/llvm-14 CACHE PATH "LLVM 14 installation holding libclang")
find_path(ZORVAN_LIBCLANG_INCLUDE clang-c/Index.h PATHS ${ZORVAN_LLVM_DIR}/include NO_DEFAULT_PATH)
find_library(ZORVAN_LIBCLANG NAMES clang PATHS ${ZORVAN_LLVM_DIR}/lib NO_DEFAULT_PATH)
if(NOT ZORVAN_LIBCLANG_INCLUDE OR NOT ZORVAN_LIBCLANG)
    message(FATAL_ERROR "libclang 14 is missing from ${ZORVAN_LLVM_DIR}; "
                        "run scripts/install-deps.sh (package libclang-14-dev)")
endif()
# The indexer loads libclang (and LLVM behind it) when its first job runs,
# so the level does not link it: loading it costs more than all of Qt's
# widgets.
# An installation without the development package still has the runtime's
# name.
set(_libclang_name libclang-14.so.1)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/debugviews/clangsourceindexer.cpp
    PROPERTIES INCLUDE_DIRECTORIES ${ZORVAN_LIBCLANG_INCLUDE}
    COMPILE_DEFINITIONS "ZORVAN_LIBCLANG_PATH=\"${ZORVAN_LIBCLANG}\";ZORVAN_LIBCLANG_NAME=\"${_libclang_name}\"")

# The terminal emulator talks to the board over a serial port, through Qt
# SerialPort, which brings udev with it: a library of its own,
# zorvan_serialport, that no level links; the level loads it beside itself
# when a port is first opened or listed (debugviews/serialportdevice.h).
find_package(Qt6 REQUIRED COMPONENTS SerialPort)
zorvan_loaded_library(zorvan_serialport BESIDE_LEVEL
    SOURCES ${PROJECT_SOURCE_DIR}/debugviews/qtserialportdevice.cpp
    LINK PRIVATE Qt6::Core Qt6::SerialPort)
