# The syntax check through a project's compiler runs over the project tests'
# host.
target_link_libraries(tst_${dir} PRIVATE projecthost)
