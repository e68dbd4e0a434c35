# The web views are the only part of the library on the web engine: its
# pages, the page bridge over the web channel and the page-bridge shim.
find_package(Qt6 REQUIRED COMPONENTS WebEngineCore WebEngineWidgets WebChannel)
target_link_libraries(${ZORVAN_TARGET} PUBLIC Qt6::WebEngineCore Qt6::WebEngineWidgets Qt6::WebChannel)
