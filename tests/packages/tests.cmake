# The package manager's pages hold web widgets, so the suite runs the web
# engine as the web tests do; its downloads come from the downloads tests'
# loopback server.
target_sources(tst_${dir} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web/webtestenvironment.cpp)
target_include_directories(tst_${dir} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web ${CMAKE_CURRENT_SOURCE_DIR}/downloads)
target_link_libraries(tst_${dir} PRIVATE downloadshost)
# The pages' panels are the web engine's views, driven here as such.
target_link_libraries(tst_${dir} PRIVATE zorvan_webengine)
