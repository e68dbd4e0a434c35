# Starts an example host (HOST) with options it must refuse and with --help:
# a refused option gives the usage on stderr, nothing on stdout and status 2,
# at once, without a window left open; --help gives the usage on stdout,
# naming every option, and status 0. --first-paint ends before a picture is
# taken, so with --picture it is refused too, and no picture is written.
get_filename_component(_name ${HOST} NAME)
string(RANDOM LENGTH 12 _tag)
set(_picture "${CMAKE_CURRENT_BINARY_DIR}/${_name}-first-paint-${_tag}.png")
foreach(_arguments "--no-such-option" "--check;--verbose" "--picture" "stray"
                   "--first-paint;--picture;${_picture}" "--picture;${_picture};--first-paint")
    execute_process(COMMAND ${HOST} ${_arguments} TIMEOUT 60
                    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    if(NOT _rc STREQUAL "2")
        message(FATAL_ERROR "${_name} ${_arguments}: status ${_rc}, not 2: ${_out}${_err}")
    endif()
    if(NOT _err MATCHES "${_name}: [^\n]+\nusage: ${_name} " OR NOT _out STREQUAL "")
        message(FATAL_ERROR "${_name} ${_arguments}: no usage on stderr alone:\n${_out}\n--\n${_err}")
    endif()
    if(EXISTS "${_picture}")
        message(FATAL_ERROR "${_name} ${_arguments}: refused, yet wrote ${_picture}")
    endif()
endforeach()
execute_process(COMMAND ${HOST} --help TIMEOUT 60
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc STREQUAL "0" OR NOT _out MATCHES "^usage: ${_name} ")
    message(FATAL_ERROR "${_name} --help: status ${_rc}: ${_out}${_err}")
endif()
foreach(_option --check --smoke --picture --first-paint --help)
    if(NOT _out MATCHES "${_option}")
        message(FATAL_ERROR "${_name} --help does not name ${_option}: ${_out}")
    endif()
endforeach()
message(STATUS "${_name} refuses unknown options with its usage and status 2")
