# The crash reporter's analysis lives in its own library, beside Breakpad's processor.
set(FUZZ_LIBRARIES crashreporter breakpad::processor)
set(FUZZ_DEFINITIONS ZORVAN_MINIDUMP_TESTDATA_DIR="${ZORVAN_MINIDUMP_TESTDATA_DIR}")
