# Installing the library for a host program: libzorvan.so under lib/, every
# header of the levels' folders but the private ones (NAME_p.h: the seams
# only tests use, which no installed header includes) and the generated
# headers under
# include/zorvan/ (so "#include "ide/idewindow.h"" works as in the tree), and
# a CMake package, so that a host writes
#
#   find_package(Zorvan REQUIRED)
#   target_link_libraries(host PRIVATE Zorvan::ide)
#
# The library is Zorvan::zorvan; each level's name (Zorvan::foundation, ...,
# Zorvan::ide) is exported too and links it, so that a host names what it
# uses as before the levels became one library.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZORVAN_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zorvan)
set(ZORVAN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zorvan)

# What the installed library gives a host that links it: in the tree these
# come from the levels themselves.
target_include_directories(zorvan INTERFACE
    "$<INSTALL_INTERFACE:${ZORVAN_INSTALL_INCLUDEDIR}>"
    "$<INSTALL_INTERFACE:$<TARGET_PROPERTY:Qt6::Core5Compat,INTERFACE_INCLUDE_DIRECTORIES>>")
target_link_libraries(zorvan INTERFACE
    "$<INSTALL_INTERFACE:Qt6::Core;Qt6::Gui;Qt6::Widgets;Qt6::Xml;Qt6::DBus;ZLIB::ZLIB>")
set_target_properties(zorvan PROPERTIES EXPORT_NAME zorvan INSTALL_RPATH "$ORIGIN")
add_library(Zorvan::zorvan ALIAS zorvan)

set(_zorvan_names)
foreach(level IN LISTS ZORVAN_LEVELS)
    string(REGEX REPLACE "^zorvan_" "" _name ${level})
    add_library(zorvan_name_${_name} INTERFACE)
    target_link_libraries(zorvan_name_${_name} INTERFACE zorvan)
    set_target_properties(zorvan_name_${_name} PROPERTIES EXPORT_NAME ${_name})
    add_library(Zorvan::${_name} ALIAS zorvan_name_${_name})
    list(APPEND _zorvan_names zorvan_name_${_name})
    foreach(folder IN LISTS ZORVAN_LEVEL_FOLDERS_${level})
        if(EXISTS ${PROJECT_SOURCE_DIR}/${folder})
            install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} DESTINATION ${ZORVAN_INSTALL_INCLUDEDIR}
                    COMPONENT development FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE)
        endif()
    endforeach()
endforeach()

# A library the library loads when first needed (the web engine's views)
# sits beside it, where it looks for it; a host may also link it.
foreach(loaded IN LISTS ZORVAN_LOADED_LIBRARIES)
    string(REGEX REPLACE "^zorvan_" "" _name ${loaded})
    set_target_properties(${loaded} PROPERTIES EXPORT_NAME ${_name} INSTALL_RPATH "$ORIGIN")
    add_library(Zorvan::${_name} ALIAS ${loaded})
endforeach()

install(TARGETS zorvan ${_zorvan_names} ${ZORVAN_LOADED_LIBRARIES} EXPORT ZorvanTargets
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
