# Unity builds: the sources of each library level, test suite and test host
# are compiled in batches, one unit including several .cpp files of the same
# folder, so that the Qt and standard headers, and the templates they
# instantiate, are parsed and compiled once a batch instead of once a file.
# A batch's files share one unit: file-local helpers (anonymous namespaces,
# statics) carry names of their own file. A file that cannot share a unit is
# listed with zorvan_unity_exclude.
#
# -DCMAKE_UNITY_BUILD=OFF compiles every file on its own (faster for a
# one-file edit loop; CI builds the unity way).
set(CMAKE_UNITY_BUILD ON CACHE BOOL "Compile sources in batches (unity build)")
set(ZORVAN_UNITY_BATCH 16 CACHE STRING "Source files per unity batch")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZORVAN_UNITY_BATCH})

# Keeps the given sources (absolute or relative to the calling folder) out of
# the unity batches.
function(zorvan_unity_exclude)
    set_source_files_properties(${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# The interpreter's dispatch loop defines short operand macros and is the
# hottest code of the script level: it stays a unit of its own.
zorvan_unity_exclude(${PROJECT_SOURCE_DIR}/script/esmachine.cpp)
# esrun links the script level's objects with this one file's object alone.
zorvan_unity_exclude(${PROJECT_SOURCE_DIR}/foundation/hexception.cpp)
