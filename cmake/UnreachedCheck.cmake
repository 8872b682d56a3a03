# What the unreached-code check (scripts/check-unreached, run by ./scripts/test) reads, made by the
# ordinary build: the project's own sources are compiled with one section per function, and the
# VST3 plug-in and the standalone program are linked with garbage collection of unused sections.
# Each of the two links leaves in <build>/unreached/:
#   <target>.gc         the sections the linker dropped (--print-gc-sections, kept out of the build
#                       log by scripts/link-keeping-gc-list)
#   <target>.extracted  the archive members the linker took at all (lld's --why-extract); a member
#                       of the shared code library that neither link takes is unreached as a whole
# and the configure writes objects.txt, the object files the programs are compiled from.
#
# The shared code library is a thin archive: lld names an archive member by the name the archive
# keeps for it, in an ordinary archive its file name alone, so two sources of one name in two
# folders could not be told apart; a thin archive keeps each member's path (and copies nothing).
#
# The sources are also compiled with -Rpass=inline, the compiler's own report of each function it
# inlined into another, which scripts/compile-keeping-inline-remarks keeps beside each object file
# (<object>.inlined) instead of the build log: the linker drops the out-of-line copy of a function
# whose every call was inlined, and the check counts such a function as reached when a function
# that is reached holds it inlined. The report changes nothing in the code the compiler makes.
#
# The check finds the functions defined in our headers by compiling every header together as the
# shared code library's sources are compiled, which it reads from compile_commands.json.
#
# Only where the tools are there, clang with lld (--why-extract is lld's), and not in a sanitizer
# build (those run only some tests; the fuzz build never comes here).

# The wrappers sit beside this file's folder, whichever project includes it (the check's own test
# builds a small one with them).
get_filename_component(KESTRELUNE_UNREACHED_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/../scripts" ABSOLUTE)

# A function of internal linkage (static, or in an anonymous namespace) that nothing calls is never
# emitted, so no object file or link shows it to the check. The compiler's own warning for one fails
# the compile instead: kestrelune_sources_of hands every source of the program's folders to this,
# in every build folder whatever its compiler, sanitizer or checks (the fuzz build too); the
# framework's modules, the tests and the benchmarks keep their warnings as they are. Clang's
# -Wunused-function also takes in a function named only where nothing is evaluated (sizeof,
# decltype: -Wunneeded-internal-declaration). Clang's -Wunused-member-function is left out: the
# framework's singleton macro declares members a class in an anonymous namespace has no use for
# (ui/SymbolFallback.cpp).
function(kestrelune_reject_uncalled_internal_functions)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang|GNU")
        set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Werror=unused-function)
    endif()
endfunction()

function(kestrelune_unreached_check)
    set(dir "${CMAKE_BINARY_DIR}/unreached")
    if(NOT KESTRELUNE_UNREACHED_CHECK OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT KESTRELUNE_LLD
       OR KESTRELUNE_SANITIZED)
        # Lists left by an earlier configure of this folder would be read as this build's.
        file(REMOVE_RECURSE "${dir}")
        if(KESTRELUNE_UNREACHED_CHECK)
            message(STATUS "Unreached-code check: off in this build (needs clang and lld, and no sanitizer)")
        endif()
        return()
    endif()

    file(MAKE_DIRECTORY "${dir}")
    set_property(TARGET Kestrelune APPEND PROPERTY STATIC_LIBRARY_OPTIONS --thin)
    set_property(TARGET Kestrelune PROPERTY EXPORT_COMPILE_COMMANDS ON)
    set(compile_options -ffunction-sections -fdata-sections -Rpass=inline)
    target_compile_options(Kestrelune PRIVATE ${compile_options})
    # The plug-in's own sources are the framework's wrapper, which calls our header functions.
    target_compile_options(Kestrelune_VST3 PRIVATE ${compile_options})
    set_property(SOURCE "${KESTRELUNE_STANDALONE_APPLICATION}" APPEND PROPERTY COMPILE_OPTIONS ${compile_options})
    # Before whatever launcher the build has (ccache), or none.
    set(launcher "${KESTRELUNE_UNREACHED_SCRIPTS}/compile-keeping-inline-remarks" ${CMAKE_CXX_COMPILER_LAUNCHER})
    foreach(target Kestrelune Kestrelune_VST3 Kestrelune_Standalone)
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
    endforeach()

    foreach(deliverable Kestrelune_VST3 Kestrelune_Standalone)
        target_link_options(${deliverable} PRIVATE
            -Wl,--gc-sections
            -Wl,--print-gc-sections
            "-Wl,--why-extract=${dir}/${deliverable}.extracted")
        set_target_properties(${deliverable} PROPERTIES
            CXX_LINKER_LAUNCHER "${KESTRELUNE_UNREACHED_SCRIPTS}/link-keeping-gc-list;${dir}/${deliverable}.gc")
    endforeach()

    file(GENERATE OUTPUT "${dir}/objects.txt"
        CONTENT "$<JOIN:$<TARGET_OBJECTS:Kestrelune>;$<TARGET_OBJECTS:Kestrelune_VST3>;$<TARGET_OBJECTS:Kestrelune_Standalone>,\n>\n")
endfunction()
