# The replay also has real CMake read every written file, where it is
# installed: the section's reader and CMake must agree on what it holds.
if(NOT ZORVAN_FUZZ)
    set(FUZZ_DEFINITIONS ZORVAN_FUZZ_REPLAY_WITH_CMAKE)
endif()
