# The help view's tests run the web engine as the web tests do: the same
# switches and scheme registrations before the application exists.
target_sources(tst_${dir} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web/webtestenvironment.cpp)
target_include_directories(tst_${dir} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web)
include(${CMAKE_CURRENT_SOURCE_DIR}/web/tests.cmake)
