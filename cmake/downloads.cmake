# The threaded downloader's transport is libcurl; only the services level
# links it, so the crash reporter and the lower levels never load it.
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(${ZORVAN_TARGET} PRIVATE PkgConfig::LIBCURL)
