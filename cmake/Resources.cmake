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

# The same BinaryData namespace the framework's generator writes (a pointer and a size per file,
# named after the file: "Inter-Regular.otf" becomes InterRegular_otf, each followed by a zero
# byte), but the bytes reach the object file through the assembler's .incbin instead of a C
# array of numbers, which the compiler took minutes to parse for the fonts. The sizes are read
# when CMake runs, so any change to a file runs it again.
function(kestrelune_add_binary_data target)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(declarations "")
    set(assembly "")
    set(definitions "")
    set(names "")
    set(file_names "")
    set(lookups "")
    set(index 0)
    foreach(file IN LISTS ARGN)
        get_filename_component(file_name "${file}" NAME)
        string(REPLACE "." "_" name "${file_name}")
        string(REGEX REPLACE "[^A-Za-z0-9_]" "" name "${name}")
        if(name MATCHES "^[0-9]")
            set(name "_${name}")
        endif()
        file(SIZE "${file}" size)
        string(REPLACE "\\" "\\\\" quoted_path "${file}")
        string(REPLACE "\"" "\\\"" quoted_path "${quoted_path}")
        string(REPLACE "\\" "\\\\" quoted_path "${quoted_path}")
        string(REPLACE "\"" "\\\"" quoted_path "${quoted_path}")
        set(label "kestrelune_binary_data_${index}")

        string(APPEND declarations
            "    extern const char*   ${name};\n    const int            ${name}Size = ${size};\n\n")
        string(APPEND assembly
            "     \".globl ${label}\\n\"\n"
            "     \".hidden ${label}\\n\"\n"
            "     \".balign 16\\n\"\n"
            "     \"${label}:\\n\"\n"
            "     \".incbin \\\"${quoted_path}\\\"\\n\"\n"
            "     \".byte 0\\n\"\n")
        string(APPEND definitions "extern \"C\" const char ${label}[];\nconst char* ${name} = ${label};\n")
        string(APPEND names "    \"${name}\",\n")
        string(APPEND file_names "    \"${file_name}\",\n")
        string(APPEND lookups
            "    if (std::strcmp (resourceNameUTF8, \"${name}\") == 0) { numBytes = ${size}; return ${name}; }\n")
        math(EXPR index "${index} + 1")
    endforeach()

    file(CONFIGURE OUTPUT "${folder}/BinaryData.h" @ONLY CONTENT [==[
// Written by cmake/Resources.cmake from the resource files: do not edit.

#pragma once

namespace BinaryData
{
@declarations@
    // Number of elements in the namedResourceList and originalFileNames arrays.
    const int namedResourceListSize = @index@;

    // The resources' names, and the names of the files they came from.
    extern const char* namedResourceList[];
    extern const char* originalFilenames[];

    // The data and size of the resource with this name (a null pointer and 0 when none has it).
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

    // The name of the file the resource with this name came from (a null pointer when none has it).
    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
}
]==])

    file(CONFIGURE OUTPUT "${folder}/BinaryData.cpp" @ONLY CONTENT [==[
// Written by cmake/Resources.cmake from the resource files: do not edit.

#include "BinaryData.h"

#include <cstring>

asm (".pushsection .rodata.kestrelune_binary_data, \"a\"\n"
@assembly@     ".popsection\n");

namespace BinaryData
{
@definitions@
const char* namedResourceList[] = {
@names@};

const char* originalFilenames[] = {
@file_names@};

const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)
{
    if (resourceNameUTF8 != nullptr)
    {
@lookups@    }

    numBytes = 0;
    return nullptr;
}

const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    for (int i = 0; i < namedResourceListSize; ++i)
        if (resourceNameUTF8 != nullptr && std::strcmp (namedResourceList[i], resourceNameUTF8) == 0)
            return originalFilenames[i];

    return nullptr;
}
}
]==])

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
    set_source_files_properties("${folder}/BinaryData.cpp" PROPERTIES OBJECT_DEPENDS "${ARGN}")

    add_library(${target} STATIC "${folder}/BinaryData.cpp" "${folder}/BinaryData.h")
    target_include_directories(${target} INTERFACE "${folder}")
    target_compile_features(${target} PRIVATE cxx_std_17)
    target_compile_definitions(${target} INTERFACE JUCE_TARGET_HAS_BINARY_DATA=1)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

kestrelune_add_binary_data(kestrelune_resources ${KESTRELUNE_RESOURCE_FILES})
