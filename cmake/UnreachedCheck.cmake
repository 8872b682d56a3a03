# What the unreached-code check (scripts/check-unreached, run by ./scripts/test) reads, made by the
# ordinary build: the project's own sources are compiled with one section per function, and the
# VST3 plug-in and the standalone program are linked with garbage collection of unused sections.
# Each of the two links leaves in <build>/unreached/:
#   <target>.gc         the sections the linker dropped (--print-gc-sections, kept out of the build
#                       log by scripts/link-keeping-gc-list)
#   <target>.extracted  the archive members the linker took at all (lld's --why-extract); a member
#                       of the shared code library that neither link takes is unreached as a whole
# and the configure writes objects.txt, the object files the project's sources compile to.
#
# The sources are also compiled with line tables that name every function (-gmlt
# -fdebug-info-for-profiling), the compiler's own record of which functions it inlined into which:
# the linker drops the out-of-line copy of a function whose every call was inlined, and the check
# counts such a function as reached when a function the linker kept holds it inlined. Neither
# option changes the code the compiler makes; the two programs are linked with --strip-debug, so
# they ship without it as before.
#
# Only where it means something and the tools are there: clang with lld (--why-extract is lld's),
# an optimised build without debug information of its own (line tables only would lower a debug
# build's), and no sanitizer (those builds run only some tests; the fuzz build never comes here).

function(kestrelune_unreached_check)
    if(NOT KESTRELUNE_UNREACHED_CHECK)
        return()
    endif()
    string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
    set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT KESTRELUNE_LLD OR KESTRELUNE_SANITIZED
       OR NOT flags MATCHES "-O[1-3sz]" OR flags MATCHES "(^| )-g")
        message(STATUS "Unreached-code check: off in this build (needs clang, lld, an optimised build without -g, no sanitizer)")
        return()
    endif()

    set(dir "${CMAKE_BINARY_DIR}/unreached")
    file(MAKE_DIRECTORY "${dir}")
    set(compile_options -ffunction-sections -fdata-sections -gmlt -fdebug-info-for-profiling)
    target_compile_options(Kestrelune PRIVATE ${compile_options})
    set_property(SOURCE "${KESTRELUNE_STANDALONE_APPLICATION}" APPEND PROPERTY COMPILE_OPTIONS ${compile_options})

    foreach(deliverable Kestrelune_VST3 Kestrelune_Standalone)
        target_link_options(${deliverable} PRIVATE
            -Wl,--gc-sections
            -Wl,--print-gc-sections
            "-Wl,--why-extract=${dir}/${deliverable}.extracted"
            -Wl,--strip-debug)
        set_target_properties(${deliverable} PROPERTIES
            CXX_LINKER_LAUNCHER "${PROJECT_SOURCE_DIR}/scripts/link-keeping-gc-list;${dir}/${deliverable}.gc")
    endforeach()

    file(GENERATE OUTPUT "${dir}/objects.txt"
        CONTENT "$<JOIN:$<TARGET_OBJECTS:Kestrelune>;$<TARGET_OBJECTS:Kestrelune_Standalone>,\n>\n")
endfunction()
