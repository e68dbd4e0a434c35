# The window-group tests show editors: a test editor implements the editor
# interface, whose shared parts live in the editors' level.
target_link_libraries(tst_${dir} PRIVATE zorvan_editors)
