# Solutions, builds and sessions run over the project tests' host. The web
# browser window's pages need the web engine's switches and schemes set up
# before the application exists, as in the web tests.
target_link_libraries(tst_${dir} PRIVATE projecthost)
target_sources(tst_${dir} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web/webtestenvironment.cpp)
# The debug commands drive the debugger views' simulated engine.
target_link_libraries(tst_${dir} PRIVATE debugviewshost)
# The feed commands fetch from the download tests' loopback server.
target_link_libraries(tst_${dir} PRIVATE downloadshost)
# The code-model commands are routed with the editor tests' code model.
target_link_libraries(tst_${dir} PRIVATE editorhost)
# The web browser window's view is driven here as the help view it is.
target_link_libraries(tst_${dir} PRIVATE zorvan_webengine)
# The print commands' tests drive Qt's print dialog, which the IDE level
# loads only with the first print.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
target_link_libraries(tst_${dir} PRIVATE Qt6::PrintSupport)
# The locale's codec is set through Qt Core5Compat itself.
target_link_libraries(tst_${dir} PRIVATE Qt6::Core5Compat)
