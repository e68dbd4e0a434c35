# The fonts the tests run under. Each test's environment names
# tests/fontconfig/dejavu.conf in FONTCONFIG_FILE: the system's fontconfig
# configuration with DejaVu Sans, Sans Mono and Serif first for the generic
# families and Qt's "Sans Serif" (scripts/install-deps.sh installs them), so
# that a window is measured and drawn the same on a machine with other fonts
# installed (Noto or URW's fonts first on a desktop). A test that sets
# FONTCONFIG_FILE itself keeps its own.
set(ZORVAN_TEST_FONTCONFIG ${PROJECT_SOURCE_DIR}/tests/fontconfig/dejavu.conf)

# Gives the pinned fonts to every test added so far in the calling folder
# (a test property can only be set from the folder that added the test).
function(zorvan_pin_test_fonts)
    get_property(_tests DIRECTORY PROPERTY TESTS)
    foreach(_test IN LISTS _tests)
        get_test_property(${_test} ENVIRONMENT _environment)
        if(NOT _environment MATCHES "(^|;)FONTCONFIG_FILE=")
            set_property(TEST ${_test} APPEND PROPERTY ENVIRONMENT
                         "FONTCONFIG_FILE=${ZORVAN_TEST_FONTCONFIG}")
        endif()
    endforeach()
endfunction()
