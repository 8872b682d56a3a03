# The framework's VST3 plug-in wrapper, with one correction, compiled in place of the installed one.
#
# On Linux the wrapper keeps a multiset of the host run loops its open windows were given and hooks
# its event handler into the first of them. Closing a window took that window's run loop out with
# erase(value), which removes every equal entry: when a host gives all windows the same run loop
# (hosts with one run loop do), closing any window unhooked the handler while the other windows
# still needed it, and those stopped drawing and reacting. The corrected line takes out one entry.
#
# The installed file is read at configure time and written, patched, into the build folder beside
# a link to the wrapper's helper headers (which it includes by relative paths); the configure stops
# if the line to correct is not found exactly once, so a changed framework is noticed, not built
# unpatched. Every VST3 plug-in of the build (Kestrelune and the tests' instrument) compiles the
# patched copy instead of the module's VST3 unit, which does nothing but include the wrapper.
function(kestrelune_use_fixed_vst3_wrapper)
    get_target_property(modules_dir juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client_dir "${modules_dir}/juce_audio_plugin_client")
    set(installed_unit "${client_dir}/juce_audio_plugin_client_VST3.cpp")
    set(installed_wrapper "${client_dir}/VST3/juce_VST3_Wrapper.cpp")

    if(NOT EXISTS "${installed_wrapper}")
        message(FATAL_ERROR "The framework's VST3 wrapper is not at ${installed_wrapper}")
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${installed_wrapper}" "${installed_unit}")

    # The unit the copy stands in for must hold nothing but the wrapper.
    file(STRINGS "${installed_unit}" unit_lines REGEX "^[ \t]*#")
    if(NOT unit_lines STREQUAL "#include \"VST3/juce_VST3_Wrapper.cpp\"")
        message(FATAL_ERROR "${installed_unit} holds more than the VST3 wrapper; update cmake/Vst3WrapperFix.cmake")
    endif()

    file(READ "${installed_wrapper}" text)
    set(faulty "refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });")
    set(fixed  "refreshAttachedEventLoop ([this, runLoop] { if (const auto it = hostRunLoops.find (runLoop); it != hostRunLoops.end()) hostRunLoops.erase (it); });")

    string(FIND "${text}" "${faulty}" first)
    string(FIND "${text}" "${faulty}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR
            "The framework's VST3 wrapper (${installed_wrapper}) does not hold the run-loop line this "
            "build corrects exactly once:\n  ${faulty}\n"
            "Check whether this framework version still removes every equal run loop when one window "
            "closes, and update or drop cmake/Vst3WrapperFix.cmake.")
    endif()
    string(REPLACE "${faulty}" "${fixed}" text "${text}")

    # The copy's relative includes ("../utility/...") find the installed helper headers through the link.
    set(fixed_client_dir "${PROJECT_BINARY_DIR}/framework-fixes/juce_audio_plugin_client")
    set(fixed_wrapper "${fixed_client_dir}/VST3/juce_VST3_Wrapper.cpp")
    file(MAKE_DIRECTORY "${fixed_client_dir}/VST3")
    file(CREATE_LINK "${client_dir}/utility" "${fixed_client_dir}/utility" SYMBOLIC)
    # Written through a scratch file: configure_file touches the copy only when its text changed,
    # so a new configure does not rebuild the plug-ins.
    file(WRITE "${fixed_client_dir}/juce_VST3_Wrapper.cpp.in" "${text}")
    configure_file("${fixed_client_dir}/juce_VST3_Wrapper.cpp.in" "${fixed_wrapper}" COPYONLY)

    get_target_property(unit_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FIND unit_sources "${installed_unit}" unit_index)
    if(unit_index EQUAL -1)
        message(FATAL_ERROR "The framework's VST3 client target does not compile ${installed_unit}")
    endif()
    list(REMOVE_AT unit_sources ${unit_index})
    list(INSERT unit_sources ${unit_index} "${fixed_wrapper}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${unit_sources}")
endfunction()
