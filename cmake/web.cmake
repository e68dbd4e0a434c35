# The views on the web engine (its pages, the page bridge over the web
# channel and the page-bridge shim, the help view, the HTML panels) are a
# library of their own, zorvan_webengine, that no level links: the services
# level loads it, and with it the engine, when the first view is made
# (web/webviews.h). The engine is most of what loading the library costs.
find_package(Qt6 REQUIRED COMPONENTS WebEngineCore WebEngineWidgets WebChannel)

set(_webengine_units
    web/htmlview web/javascriptprocessobject web/javascriptzorvanobject web/pagebridge
    web/webdashboard web/zorvanwebpage web/zorvanwebview web/zorvanwebviewdialog
    web/zorvanwebviewdialogfactory web/zorvanwebviewdockwindow web/zorvanwebwidget
    help/helpview)
set(_webengine_sources ${PROJECT_SOURCE_DIR}/web/webengineviews.cpp)
foreach(unit IN LISTS _webengine_units)
    list(APPEND _webengine_sources ${PROJECT_SOURCE_DIR}/${unit}.cpp ${PROJECT_SOURCE_DIR}/${unit}.h)
endforeach()
get_target_property(_services_sources ${ZORVAN_TARGET} SOURCES)
list(REMOVE_ITEM _services_sources ${_webengine_sources})
set_property(TARGET ${ZORVAN_TARGET} PROPERTY SOURCES ${_services_sources})

add_library(zorvan_webengine SHARED ${_webengine_sources})
set_target_properties(zorvan_webengine PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
target_link_libraries(zorvan_webengine PUBLIC ${ZORVAN_TARGET}
    Qt6::WebEngineCore Qt6::WebEngineWidgets Qt6::WebChannel)
target_compile_options(zorvan_webengine PRIVATE -Wall -Wextra -Wno-unused-parameter)
if(NOT ZORVAN_FUZZ)
    target_link_options(zorvan_webengine PRIVATE -Wl,--no-undefined)
endif()
zorvan_bind_locally(zorvan_webengine)
target_precompile_headers(zorvan_webengine PRIVATE <cmake/pch.h>)
# The header check compiles the level's headers with these in reach.
set(ZORVAN_HEADER_CHECK_USES_${ZORVAN_TARGET} Qt6::WebEngineCore Qt6::WebEngineWidgets Qt6::WebChannel
    CACHE INTERNAL "")
# Its headers are installed with the level's folders.
list(APPEND ZORVAN_LOADED_LIBRARIES zorvan_webengine)
list(REMOVE_DUPLICATES ZORVAN_LOADED_LIBRARIES)
set(ZORVAN_LOADED_LIBRARIES ${ZORVAN_LOADED_LIBRARIES} CACHE INTERNAL "")
