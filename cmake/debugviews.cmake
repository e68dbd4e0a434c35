# The source indexer parses C and C++ files through libclang 14's C interface
# (Debian: libclang-14-dev).
set(ZORVAN_LLVM_DIR /usr/lib/llvm-14 CACHE PATH "LLVM 14 installation holding libclang")
find_path(ZORVAN_LIBCLANG_INCLUDE clang-c/Index.h PATHS ${ZORVAN_LLVM_DIR}/include NO_DEFAULT_PATH)
find_library(ZORVAN_LIBCLANG NAMES clang PATHS ${ZORVAN_LLVM_DIR}/lib NO_DEFAULT_PATH)
if(NOT ZORVAN_LIBCLANG_INCLUDE OR NOT ZORVAN_LIBCLANG)
    message(FATAL_ERROR "libclang 14 is missing from ${ZORVAN_LLVM_DIR}; "
                        "run scripts/install-deps.sh (package libclang-14-dev)")
endif()
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/debugviews/clangsourceindexer.cpp
    PROPERTIES INCLUDE_DIRECTORIES ${ZORVAN_LIBCLANG_INCLUDE})
target_link_libraries(${ZORVAN_TARGET} PRIVATE ${ZORVAN_LIBCLANG})

# The terminal emulator talks to the board over a serial port.
find_package(Qt6 REQUIRED COMPONENTS SerialPort)
target_link_libraries(${ZORVAN_TARGET} PUBLIC Qt6::SerialPort)
