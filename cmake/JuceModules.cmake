# The framework's modules, compiled once into one static library that every target links: the
# plug-in's shared code (and through it the plug-in, the standalone program, the tests and the
# benchmarks) and the test instrument, which links nothing of ours besides.
#
# A JUCE module is an interface library whose sources compile into each target that links it, so
# the modules are linked privately here (their sources compile here only) and what they give their
# users, headers, switches and system libraries, is handed on without the sources.
add_library(kestrelune_juce STATIC)

target_link_libraries(kestrelune_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_data_structures
    PUBLIC
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PkgConfig::KESTRELUNE_CODECS
        Threads::Threads
    INTERFACE
        # The framework's own sources are not ours to tidy: warnings for our code only.
        juce::juce_recommended_warning_flags)

# The module switches: what the plug-in, the standalone program, every test and benchmark and the
# test instrument are built with.
target_compile_definitions(kestrelune_juce PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# What the modules read of the plug-in they were built into before they had a library of their
# own: its name (the accessible application name) and that it is built as a standalone program
# too (no splash screen component); the plug-in stays no audio-random-access effect.
target_compile_definitions(kestrelune_juce PRIVATE
    "JucePlugin_Name=\"Kestrelune\""
    JucePlugin_Build_Standalone=1
    JucePlugin_Enable_ARA=0)

# The modules' headers and switches (including the JUCE_MODULE_AVAILABLE_ ones), handed on; the
# plug-in's own names above stay private.
target_include_directories(kestrelune_juce INTERFACE
    $<TARGET_PROPERTY:kestrelune_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(kestrelune_juce INTERFACE
    $<FILTER:$<TARGET_PROPERTY:kestrelune_juce,COMPILE_DEFINITIONS>,EXCLUDE,^JucePlugin_>)
target_compile_features(kestrelune_juce PUBLIC cxx_std_17)

# Linked into the plug-in's shared object as well as into programs.
set_target_properties(kestrelune_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    INTERFACE_POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
