# Precompiled framework headers (see KESTRELUNE_PCH in the top-level CMakeLists.txt).
#
#   kestrelune_precompile(target [HEADERS header...])  precompiles cmake/Precompiled.h and the
#                                                      given headers for the target's sources
#   kestrelune_precompile(target REUSE_FROM owner)     uses the owner's copy; the two must be
#                                                      compiled with the same options
#
# A source file that sets a framework switch before it includes the framework (for example
# JUCE_GUI_BASICS_INCLUDE_XHEADERS, for the X11 types) compiles without the precompiled copy,
# which was made without that switch.
function(kestrelune_precompile target)
    cmake_parse_arguments(arg "" "REUSE_FROM" "HEADERS" ${ARGN})
    if(NOT KESTRELUNE_PCH)
        return()
    endif()

    if(arg_REUSE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
    else()
        set(headers "${PROJECT_SOURCE_DIR}/cmake/Precompiled.h")
        foreach(header IN LISTS arg_HEADERS)
            list(APPEND headers "${header}")
        endforeach()
        target_precompile_headers(${target} PRIVATE ${headers})
        # Lets ccache reuse what was compiled against it.
        target_compile_options(${target} PRIVATE
            "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:Clang>>:SHELL:-Xclang -fno-pch-timestamp>")
    endif()

    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$" AND EXISTS "${source}")
            file(STRINGS "${source}" framework_switches REGEX "^[ \t]*#[ \t]*define[ \t]+JUCE_")
            if(framework_switches)
                set_source_files_properties("${source}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
endfunction()
