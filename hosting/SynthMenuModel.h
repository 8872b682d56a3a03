#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The synth menu as data: what it lists for a state of the sound sources and the catalogue, and
// what a chosen id asks for. The menu keeps the paths of the plug-ins it lists, so a scan that
// reorders the catalogue while the menu is open never makes a click load another plug-in.

// One plug-in as the menu lists it.
struct SynthMenuEntry
{
    juce::String name;
    juce::String path;
};

// What the menu is built from.
struct SynthMenuState
{
    bool builtInActive = true;     // a built-in engine sounds when no plug-in is loaded
    bool samplerSelected = false;  // ... and it is the sampler
    bool pluginLoaded = false;
    juce::String pluginName;
    bool hasFullScan = false;      // the catalogue was filled by a deep scan or the scan cache
    std::vector<SynthMenuEntry> entries;
};

namespace SynthMenuIds
{
constexpr int builtInSynth = 50;
constexpr int sampler = 51;
constexpr int browse = 1;
constexpr int unload = 2;
constexpr int scan = 3;
constexpr int firstPlugin = 100;
}

struct SynthMenuItem
{
    enum class Kind { item, separator, header };

    Kind kind = Kind::item;
    int id = 0;
    juce::String text;
};

struct SynthMenuModel
{
    std::vector<SynthMenuItem> items;
    std::vector<juce::String> pluginPaths; // the path of id firstPlugin + i, as listed

    juce::PopupMenu toPopupMenu() const;
};

SynthMenuModel buildSynthMenuModel (const SynthMenuState& state);

// What a chosen id asks for.
struct SynthMenuAction
{
    enum class Kind { nothing, useBuiltInSynth, useSampler, browse, unload, scan, loadPlugin };

    Kind kind = Kind::nothing;
    juce::String path; // for loadPlugin
};

// 0 (dismissed), ids the menu did not list and listed plug-ins without a path ask for nothing.
SynthMenuAction synthMenuActionFor (const SynthMenuModel& model, int id);

// The VST3 bundle a chosen path stands for: a path inside a ".vst3" folder (the library in
// Contents/<arch>/) stands for that folder; any other path for itself.
juce::File vst3BundleFor (const juce::File& chosen);
