# The threaded downloader's transport is libcurl, which brings a score of
# shared objects nothing else loads (TLS, SSH, LDAP, IDN, HTTP/2...) for a
# downloader most hosts never choose. So its one file is a library of its
# own, zorvan_curltransport, that no level links: the services level loads
# it beside itself when the first threaded downloader is made.
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)

zorvan_loaded_library(zorvan_curltransport
    SOURCES ${PROJECT_SOURCE_DIR}/downloads/curldownloader.cpp ${PROJECT_SOURCE_DIR}/downloads/curldownloader.h
    LINK PUBLIC zorvan PRIVATE PkgConfig::LIBCURL)
