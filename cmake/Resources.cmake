# Embedded resources (fonts, images, click sounds) compiled into one binary-data library.
#
# The interface fonts come from Debian's font packages and are embedded at build time, so the
# program never depends on what is installed on the user's machine. Their licence texts live
# in resources/licenses/. The symbol face draws the symbols the text faces lack.
set(KESTRELUNE_SYSTEM_FONTS
    "fonts-inter|/usr/share/fonts/opentype/inter/Inter-Regular.otf"
    "fonts-inter|/usr/share/fonts/opentype/inter/Inter-Bold.otf"
    "fonts-dotgothic16|/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf"
    "fonts-symbola|/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf")

set(KESTRELUNE_FONT_FILES)
foreach(entry IN LISTS KESTRELUNE_SYSTEM_FONTS)
    string(REPLACE "|" ";" entry_parts "${entry}")
    list(GET entry_parts 0 font_package)
    list(GET entry_parts 1 font_file)
    if(NOT EXISTS "${font_file}")
        message(FATAL_ERROR
            "Font file ${font_file} is missing: install the Debian package '${font_package}' "
            "(apt-get install ${font_package}).")
    endif()
    list(APPEND KESTRELUNE_FONT_FILES "${font_file}")
endforeach()

file(GLOB KESTRELUNE_RESOURCE_FILES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/data/*")
list(APPEND KESTRELUNE_RESOURCE_FILES ${KESTRELUNE_FONT_FILES})

juce_add_binary_data(kestrelune_resources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${KESTRELUNE_RESOURCE_FILES})
set_target_properties(kestrelune_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
