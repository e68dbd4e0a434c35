# The image catalogue's pictures are drawn at build time from SVG sources
# (our own in gui/images/svg, the rest from the Breeze icon theme) and compiled
# into the library as PNG streams by a small generator.
set(ZORVAN_ICON_THEMES_DIR /usr/share/icons CACHE PATH
    "Folder holding the breeze and breeze-dark icon themes (Debian: breeze-icon-theme)")
if(NOT EXISTS ${ZORVAN_ICON_THEMES_DIR}/breeze/index.theme
   OR NOT EXISTS ${ZORVAN_ICON_THEMES_DIR}/breeze-dark/index.theme)
    message(FATAL_ERROR "The Breeze icon themes are missing from ${ZORVAN_ICON_THEMES_DIR}; "
                        "run scripts/install-deps.sh (package breeze-icon-theme)")
endif()

add_executable(zorvan_imagegen ${CMAKE_CURRENT_SOURCE_DIR}/tools/imagegen/main.cpp)
target_link_libraries(zorvan_imagegen PRIVATE Qt6::Gui Qt6::Svg)

set(_catalogue_table ${CMAKE_CURRENT_SOURCE_DIR}/gui/images/catalogue.txt)
set(_catalogue_svg ${CMAKE_CURRENT_SOURCE_DIR}/gui/images/svg)
file(GLOB_RECURSE _catalogue_svg_files CONFIGURE_DEPENDS ${_catalogue_svg}/*.svg)
set(_catalogue_out ${CMAKE_CURRENT_BINARY_DIR}/generated/imagecatalogue_data.cpp)
add_custom_command(
    OUTPUT ${_catalogue_out}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:zorvan_imagegen> ${_catalogue_table} ${_catalogue_svg}
            ${ZORVAN_ICON_THEMES_DIR} ${_catalogue_out}
    DEPENDS zorvan_imagegen ${_catalogue_table} ${_catalogue_svg_files}
    COMMENT "Drawing the image catalogue"
    VERBATIM)
target_sources(${ZORVAN_TARGET} PRIVATE ${_catalogue_out})
# The generated file is large and plain data; the precompiled header buys nothing there.
set_source_files_properties(${_catalogue_out} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

# The SVG pictures are drawn by Qt Svg: a library of its own, zorvan_svg,
# that no level links; the icon engine loads it beside the levels with the
# first picture it draws (gui/images/svgrenderer.h).
zorvan_loaded_library(zorvan_svg BESIDE_LEVEL
    SOURCES ${PROJECT_SOURCE_DIR}/gui/images/svgrenderer.cpp
    LINK PRIVATE Qt6::Gui Qt6::Svg)

# The taskbar progress talks to the desktop's launcher entry over the session bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(${ZORVAN_TARGET} PUBLIC Qt6::DBus)

# The built-in pictures are inflated by zlib directly (gui/images/pngdecoder.cpp).
target_link_libraries(${ZORVAN_TARGET} PRIVATE ZLIB::ZLIB)
