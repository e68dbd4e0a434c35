# The views on the web engine (its pages, the page bridge over the web
# channel and the page-bridge shim, the help view, the HTML panels) are a
# library of their own, zorvan_webengine, that no level links: the services
# level loads it, and with it the engine, when the first view is made
# (web/webviews.h). The engine is most of what loading the library costs.
find_package(Qt6 REQUIRED COMPONENTS WebEngineCore WebEngineWidgets WebChannel)

# Qt Network, with Kerberos, libproxy and brotli behind it, is about a
# twentieth of the IDE window's start (docs/benchmarks.md, "Start-up"), and
# only the network downloader and the network access manager use it. So
# they are a library of their own, zorvan_network, that no level links:
# the services level loads it with the first network downloader
# (downloads/downloader.cpp), and the web engine's views, which bring Qt
# Network with the engine anyway, link it.
zorvan_loaded_library(zorvan_network
    SOURCES ${PROJECT_SOURCE_DIR}/downloads/qhttpdownloader.cpp ${PROJECT_SOURCE_DIR}/downloads/qhttpdownloader.h
            ${PROJECT_SOURCE_DIR}/web/zorvannetworkaccessmanager.cpp ${PROJECT_SOURCE_DIR}/web/zorvannetworkaccessmanager.h
    LINK PUBLIC zorvan Qt6::Network)

set(_webengine_units
    web/htmlview web/javascriptprocessobject web/javascriptzorvanobject web/pagebridge
    web/webdashboard web/zorvanwebpage web/zorvanwebview web/zorvanwebviewdialog
    web/zorvanwebviewdialogfactory web/zorvanwebviewdockwindow web/zorvanwebwidget
    help/helpview)
set(_webengine_sources ${PROJECT_SOURCE_DIR}/web/webengineviews.cpp)
foreach(unit IN LISTS _webengine_units)
    list(APPEND _webengine_sources ${PROJECT_SOURCE_DIR}/${unit}.cpp ${PROJECT_SOURCE_DIR}/${unit}.h)
endforeach()
zorvan_loaded_library(zorvan_webengine
    SOURCES ${_webengine_sources}
    LINK PUBLIC zorvan zorvan_network Qt6::WebEngineCore Qt6::WebEngineWidgets Qt6::WebChannel)
target_precompile_headers(zorvan_webengine PRIVATE <cmake/pch.h>)
# The header check compiles the level's headers with these in reach.
set(ZORVAN_HEADER_CHECK_USES_${ZORVAN_TARGET} Qt6::Network Qt6::WebEngineCore Qt6::WebEngineWidgets Qt6::WebChannel
    CACHE INTERNAL "")
# Its headers are installed with the level's folders.
