# The replay also has real CMake read every file, the original and the one
# written: the section's reader and CMake must agree on what it holds. That
# check needs cmake on PATH; without it the replay fails.
if(NOT ZORVAN_FUZZ)
    set(FUZZ_DEFINITIONS ZORVAN_FUZZ_REPLAY_WITH_CMAKE)
endif()
