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
set(_serialport_sources ${PROJECT_SOURCE_DIR}/debugviews/qtserialportdevice.cpp)
get_target_property(_editors_sources ${ZORVAN_TARGET} SOURCES)
list(REMOVE_ITEM _editors_sources ${_serialport_sources})
set_property(TARGET ${ZORVAN_TARGET} PROPERTY SOURCES ${_editors_sources})

add_library(zorvan_serialport SHARED ${_serialport_sources})
set_target_properties(zorvan_serialport PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
# It uses the level's headers alone, so the level can have it built beside
# itself for every program that links it.
target_include_directories(zorvan_serialport PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(zorvan_serialport PRIVATE Qt6::Core Qt6::SerialPort)
target_compile_options(zorvan_serialport PRIVATE -Wall -Wextra -Wno-unused-parameter)
if(NOT ZORVAN_FUZZ)
    target_link_options(zorvan_serialport PRIVATE -Wl,--no-undefined)
endif()
zorvan_bind_locally(zorvan_serialport)
add_dependencies(${ZORVAN_TARGET} zorvan_serialport)
list(APPEND ZORVAN_LOADED_LIBRARIES zorvan_serialport)
list(REMOVE_DUPLICATES ZORVAN_LOADED_LIBRARIES)
set(ZORVAN_LOADED_LIBRARIES ${ZORVAN_LOADED_LIBRARIES} CACHE INTERNAL "")
