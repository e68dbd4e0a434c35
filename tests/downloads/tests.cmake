# The threaded downloader's transport is loaded, not linked: it must be built.
add_dependencies(tst_${dir} zorvan_curltransport)
