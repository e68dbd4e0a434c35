# Installs the built library into a fresh prefix under WORK_DIR, copies the
# examples folder out of the tree, configures and builds the example host
# against the installed package alone (find_package(Zorvan), Zorvan::ide,
# the installed headers and simulated engine), and starts it offscreen. The
# installed programs must start from the prefix.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
                RESULT_VARIABLE _rc OUTPUT_QUIET)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${_rc}")
endif()
foreach(header ide/idewindow.h foundation/path.h productconfig.h)
    if(NOT EXISTS ${WORK_DIR}/prefix/include/zorvan/${header})
        message(FATAL_ERROR "the installed headers lack ${header}")
    endif()
endforeach()
# Each prints its usage when asked with --help, which needs
# the installed libraries found from bin/.
foreach(program crashreport helpindex packsymbols)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                            ${WORK_DIR}/prefix/bin/${program} --help
                    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    if(NOT "${_out}${_err}" MATCHES "[Uu]sage" OR NOT _rc MATCHES "^[02]$")
        message(FATAL_ERROR "the installed bin/${program} does not start (${_rc}): ${_out}${_err}")
    endif()
endforeach()
file(COPY ${SOURCE_DIR}/examples/ DESTINATION ${WORK_DIR}/examples)
# The compiler cache keeps a repeated run cheap. No build type: what is
# checked is that the package builds and links, so nothing is optimised.
find_program(_ccache ccache)
set(_launcher)
if(_ccache)
    set(_launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${_ccache})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/examples -B ${WORK_DIR}/build -G ${GENERATOR}
                        -DCMAKE_BUILD_TYPE= -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
                        -DCMAKE_CXX_FLAGS=-g0 ${_launcher}
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "configuring the example against the installed package failed: ${_rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build -j2 RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "building the example against the installed package failed: ${_rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
                        "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --disable-logging"
                        ${WORK_DIR}/build/minimalhost --smoke
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the example built against the package failed (${_rc}): ${_out}${_err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
                        "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --disable-logging"
                        ${WORK_DIR}/build/makehost --check
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _ideout ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the make host built against the package failed (${_rc}): ${_ideout}${_err}")
endif()
message(STATUS "the example hosts built against ${WORK_DIR}/prefix and ran: ${_out}${_ideout}")
