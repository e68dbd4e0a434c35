# The threaded downloader's transport is libcurl, which brings a score of
# shared objects nothing else loads (TLS, SSH, LDAP, IDN, HTTP/2...) for a
# downloader most hosts never choose. So its one file is a library of its
# own, zorvan_curltransport, that no level links: the services level loads
# it beside itself when the first threaded downloader is made.
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)

set(_curl_sources ${PROJECT_SOURCE_DIR}/downloads/curldownloader.cpp
                  ${PROJECT_SOURCE_DIR}/downloads/curldownloader.h)
get_target_property(_services_sources ${ZORVAN_TARGET} SOURCES)
list(REMOVE_ITEM _services_sources ${_curl_sources})
set_property(TARGET ${ZORVAN_TARGET} PROPERTY SOURCES ${_services_sources})

add_library(zorvan_curltransport SHARED ${_curl_sources})
set_target_properties(zorvan_curltransport PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
target_link_libraries(zorvan_curltransport PUBLIC ${ZORVAN_TARGET} PRIVATE PkgConfig::LIBCURL)
target_compile_options(zorvan_curltransport PRIVATE -Wall -Wextra -Wno-unused-parameter)
if(NOT ZORVAN_FUZZ)
    target_link_options(zorvan_curltransport PRIVATE -Wl,--no-undefined)
endif()
zorvan_bind_locally(zorvan_curltransport)
list(APPEND ZORVAN_LOADED_LIBRARIES zorvan_curltransport)
list(REMOVE_DUPLICATES ZORVAN_LOADED_LIBRARIES)
set(ZORVAN_LOADED_LIBRARIES ${ZORVAN_LOADED_LIBRARIES} CACHE INTERNAL "")
