# Every header of the library must compile on its own: for each level, a
# target compiles one translation unit per header that includes nothing but
# that header (twice, so that a missing include guard shows too). No
# precompiled header and no moc, so nothing hides a missing include.
option(ZORVAN_HEADER_CHECK "Compile every library header on its own" ON)

function(zorvan_add_header_check level_target)
    set(units)
    foreach(dir IN LISTS ZORVAN_LEVEL_FOLDERS_${level_target})
        file(GLOB_RECURSE _headers CONFIGURE_DEPENDS
            RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.h)
        foreach(h IN LISTS _headers)
            string(MAKE_C_IDENTIFIER "${h}" id)
            set(unit ${PROJECT_BINARY_DIR}/headercheck/${id}.cpp)
            file(CONFIGURE OUTPUT ${unit}
                 CONTENT "#include \"${h}\"\n#include \"${h}\"\n" @ONLY)
            list(APPEND units ${unit})
        endforeach()
    endforeach()
    if(NOT units)
        return()
    endif()
    set(target ${level_target}_headercheck)
    add_library(${target} OBJECT ${units})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
    # Only the include paths and definitions of the level: nothing is linked.
    target_link_libraries(${target} PRIVATE ${level_target})
    # Parsing is what is checked; code generation would only cost time.
    target_compile_options(${target} PRIVATE -O0 -g0)
endfunction()
