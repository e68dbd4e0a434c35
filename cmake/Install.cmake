# Installing the library for a host program: the level libraries under
# lib/, every header of their folders and the generated headers under
# include/zorvan/ (so "#include "ide/idewindow.h"" works as in the tree), and
# a CMake package, so that a host writes
#
#   find_package(Zorvan REQUIRED)
#   target_link_libraries(host PRIVATE Zorvan::ide)
#
# Each level is exported as Zorvan::<level> (foundation, ..., ide) and brings
# the levels below it and its outside libraries along.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZORVAN_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zorvan)
set(ZORVAN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zorvan)

foreach(level IN LISTS ZORVAN_LEVELS)
    # The tree's include folders serve the build only; an installed level
    # points at the installed headers.
    get_target_property(_dirs ${level} INTERFACE_INCLUDE_DIRECTORIES)
    set(_wrapped)
    foreach(dir IN LISTS _dirs)
        if(dir MATCHES "^\\$<")
            list(APPEND _wrapped "${dir}")
        else()
            list(APPEND _wrapped "$<BUILD_INTERFACE:${dir}>")
        endif()
    endforeach()
    list(APPEND _wrapped "$<INSTALL_INTERFACE:${ZORVAN_INSTALL_INCLUDEDIR}>")
    set_target_properties(${level} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_wrapped}")
    string(REGEX REPLACE "^zorvan_" "" _name ${level})
    # An installed level finds the levels below it beside itself.
    set_target_properties(${level} PROPERTIES EXPORT_NAME ${_name} INSTALL_RPATH "$ORIGIN")
    add_library(Zorvan::${_name} ALIAS ${level})
    foreach(folder IN LISTS ZORVAN_LEVEL_FOLDERS_${level})
        if(EXISTS ${PROJECT_SOURCE_DIR}/${folder})
            install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} DESTINATION ${ZORVAN_INSTALL_INCLUDEDIR}
                    COMPONENT development FILES_MATCHING PATTERN "*.h")
        endif()
    endforeach()
endforeach()

# A library the levels load when first needed (the web engine's views) sits
# beside them, where they look for it; a host may also link it.
foreach(loaded IN LISTS ZORVAN_LOADED_LIBRARIES)
    string(REGEX REPLACE "^zorvan_" "" _name ${loaded})
    set_target_properties(${loaded} PROPERTIES EXPORT_NAME ${_name} INSTALL_RPATH "$ORIGIN")
    add_library(Zorvan::${_name} ALIAS ${loaded})
endforeach()

install(TARGETS ${ZORVAN_LEVELS} ${ZORVAN_LOADED_LIBRARIES} EXPORT ZorvanTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(DIRECTORY ${PROJECT_BINARY_DIR}/generated/ DESTINATION ${ZORVAN_INSTALL_INCLUDEDIR}
        COMPONENT development FILES_MATCHING PATTERN "*.h")
install(EXPORT ZorvanTargets NAMESPACE Zorvan:: DESTINATION ${ZORVAN_INSTALL_CMAKEDIR}
        COMPONENT development)
set(ZORVAN_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZorvanConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/ZorvanConfig.cmake
                              INSTALL_DESTINATION ${ZORVAN_INSTALL_CMAKEDIR}
                              PATH_VARS ZORVAN_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZorvanConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZorvanConfig.cmake ${PROJECT_BINARY_DIR}/ZorvanConfigVersion.cmake
        DESTINATION ${ZORVAN_INSTALL_CMAKEDIR} COMPONENT development)

# The example host's simulated debug engine (the debugger views' test engine)
# and its target, so that examples/minimalhost builds against the package
# alone; ZorvanConfig.cmake names the folder Zorvan_SIMULATED_ENGINE_DIR.
set(_engine ${PROJECT_SOURCE_DIR}/tests/debugviews/host)
set(ZORVAN_SIMULATED_ENGINE_FILES)
foreach(part simdebugger simdisassembly simexpressionparser simoutputfile simtarget)
    list(APPEND ZORVAN_SIMULATED_ENGINE_FILES ${_engine}/${part}.cpp ${_engine}/${part}.h)
endforeach()
install(FILES ${ZORVAN_SIMULATED_ENGINE_FILES} ${PROJECT_SOURCE_DIR}/tests/debugviews/data/target.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvan/simulatedengine COMPONENT development)
