# ccache with settings that let precompiled headers hit the cache, and a
# fresh checkout in the folder of an earlier one hit what that one compiled.
# A checkout in another folder misses: CMake's unity files and the
# precompiled-header arguments name the folder.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(_launcher ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
# clang stamps a precompiled header with its time of writing, which no cached
# result could match; without the stamp the header is checked by content.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()
