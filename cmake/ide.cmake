# The IDE window prints the editors through Qt's printer and print dialog.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
target_link_libraries(${ZORVAN_TARGET} PUBLIC Qt6::PrintSupport)
