# The suite checks which libraries a process linking the levels has loaded:
# one process, so that no case's first use loads a library before another
# case looks.
set(ZORVAN_TEST_SHARDS 1)
# The network downloader's library is loaded, not linked: it must be built.
add_dependencies(tst_${dir} zorvan_network)
