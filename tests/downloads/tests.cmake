# The threaded downloader's transport is loaded, not linked: it must be built.
add_dependencies(tst_${dir} zorvan_curltransport)
# The network downloader's library is loaded by the levels; the suite links
# it to tell its downloader apart. The loopback server is on Qt Network.
target_link_libraries(tst_${dir} PRIVATE zorvan_network)
target_link_libraries(${dir}host PUBLIC Qt6::Network)
