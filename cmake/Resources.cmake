# Embedded resources (fonts, images, click sounds) compiled into one binary-data library.
file(GLOB KESTRELUNE_RESOURCE_FILES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/data/*")
if(NOT KESTRELUNE_RESOURCE_FILES)
    set(KESTRELUNE_RESOURCE_FILES "${CMAKE_CURRENT_SOURCE_DIR}/resources/placeholder.txt")
endif()
juce_add_binary_data(kestrelune_resources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${KESTRELUNE_RESOURCE_FILES})
set_target_properties(kestrelune_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
