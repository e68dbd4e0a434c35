# Installs the built library into a fresh prefix under WORK_DIR, then
# configures and builds the example host against the installed package
# alone (find_package(Zorvan), Zorvan::ide, the installed headers).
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
# The compiler cache keeps a repeated run cheap. No build type: what is
# checked is that the package builds and links, so nothing is optimised.
find_program(_ccache ccache)
set(_launcher)
if(_ccache)
    set(_launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${_ccache})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/build -G ${GENERATOR}
                        -DCMAKE_BUILD_TYPE= -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
                        -DZORVAN_SOURCE_TREE=${SOURCE_DIR} -DCMAKE_CXX_FLAGS=-g0 ${_launcher}
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "configuring the example against the installed package failed: ${_rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build -j2 RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "building the example against the installed package failed: ${_rc}")
endif()
message(STATUS "the example host built against ${WORK_DIR}/prefix")
