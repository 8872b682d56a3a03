#pragma once

#include "hosting/SynthAdvice.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class KestreluneAudioProcessor;
class HostedPluginEditor;
class BuiltInSynthPanel;
class BuiltInSamplerPanel;
class ParamMappingStrip;
class AppSettings;

// The logic behind the editor's synth handlers: which instrument sounds (a hosted VST3 synth,
// the built-in synth, the sampler or none) and which synth view shows. The editor's methods
// forward here with its children and a few hooks of its own. Message thread only.

// The editor's synth views and hooks, gathered for one call.
struct SynthViews
{
    KestreluneAudioProcessor& processor;
    HostedPluginEditor& browser;
    BuiltInSynthPanel& synthPanel;
    BuiltInSamplerPanel& samplerPanel;
    ParamMappingStrip& paramStrip;

    juce::AudioProcessorEditor* editor = nullptr;               // size, limits and repaint
    std::function<void (int tab)> setActiveTab {};              // 0 piano roll, 1 synth
    std::function<void (const juce::String&)> setTabText {};    // the synth tab button's text
    std::function<void (const juce::String& path)> requestLoad {}; // starts loading a VST3 file
};

//==============================================================================
// Synth menu ids.
namespace SynthMenuIds
{
    constexpr int builtInSynth = 50;
    constexpr int sampler = 51;
    constexpr int browse = 1;
    constexpr int unload = 2;
}

// "✓ Kestrelune Synth (WIP)" / "✓ Kestrelune Sampler (WIP)" (ticked by text), "Browse for
// VST3...", and "Unload: " + the plug-in's name while one is loaded.
juce::PopupMenu buildSynthMenu (KestreluneAudioProcessor& processor);

// Shows the synth menu asynchronously at target (the browser's "Browse..."); the chosen id,
// 0 when dismissed, goes to onResult.
void showSynthMenu (KestreluneAudioProcessor& processor, juce::Component* target,
                    std::function<void (int)> onResult);

// Acts on a synth-menu id; 0 and unknown ids do nothing.
void handleSynthMenuResult (SynthViews& views, int id);

// The "Select a VST3 plugin" chooser (pattern "*.vst3"); a non-empty path goes to onChosen.
void browseForVst3Plugin (std::function<void (const juce::String& path)> onChosen);

// Starts loading the VST3 file into the processor's host; the result (ok, error) is always
// posted to the message thread, never delivered from inside this call.
void requestHostedPluginLoad (KestreluneAudioProcessor& processor, const juce::String& path,
                              std::function<void (bool ok, const juce::String& error)> onLoaded);

// A finished load: on success the built-in engines go off, every slot is released, the
// plug-in's editor goes into the browser, the window grows to hold it and the synth tab shows;
// on failure a "Failed to load plugin" warning shows the error text.
void onHostedPluginLoaded (SynthViews& views, bool ok, const juce::String& error);

// Hands the hosted plug-in's editor to the browser (closing any held one first), hides the
// browser's controls and attaches the window. False when nothing is loaded or the plug-in has
// no editor (the browser then shows its own controls).
bool handPluginEditorToBrowser (HostedPluginEditor& browser, KestreluneAudioProcessor& processor);

// The editor size that holds a plug-in editor of the given size: never smaller than the
// current size, at least the component's width + 12 and height + 92; when it changes the
// maximum becomes at least 2000 x 1200 and the new size + 200.
struct EditorGrowth
{
    int width = 0, height = 0;
    int maxWidth = 2000, maxHeight = 1200;
    bool changed = false;
};
EditorGrowth computeEditorGrowth (int editorWidth, int editorHeight, int componentWidth, int componentHeight);
void growEditorToHold (juce::AudioProcessorEditor& editor, const juce::Component& pluginEditor);


//==============================================================================
// Built-in engine switches.
void useBuiltInSynthFromBrowser (SynthViews& views); // the browser's built-in entry
void switchToSampler (SynthViews& views);            // the synth panel's "Sampler" tab
void switchToBuiltInSynth (SynthViews& views);       // the sampler panel's "Synth" tab
void closeBuiltInSynthPanel (SynthViews& views);     // the synth panel's close
void closeSamplerPanel (SynthViews& views);          // the sampler panel's close

//==============================================================================
// Right-click on the synth tab: with a plug-in loaded, its name as header and "Unload Synth"
// (id 1) shown at target; nothing while none is loaded. Result to onResult.
void showUnloadSynthMenu (KestreluneAudioProcessor& processor, juce::Component* target,
                          std::function<void (int)> onResult);
// Result 1 of that menu: unloads the plug-in and returns to the piano roll.
void unloadHostedSynth (SynthViews& views);

// "Switch Synth?" asked asynchronously; the result ("Switch" 1, "Cancel" 0) goes to onResult.
void confirmNewSynth (juce::Component* associated, std::function<void (int)> onResult);
// Result 1 of that question: unloads everything, silences the built-in engines, shows the browser.
void clearSynthChoice (SynthViews& views);

//==============================================================================
// Scan-paths menu: "VST3 Scan Paths" header, the default folders (disabled, id -1), one
// submenu per custom folder with "Remove this path" (200 + i), and "Add scan path..." (100).
juce::StringArray getDefaultVst3Folders();
juce::PopupMenu buildScanPathsMenu (const juce::StringArray& customFolders);
juce::PopupMenu buildScanPathsMenu(); // with the process-wide settings' folders
void showScanPathsMenu (juce::Component* target, std::function<void (int)> onResult);
// 100 opens the folder chooser (result to addScanPath); 200 + i removes custom folder i.
void handleScanPathsMenuResult (int id);
// Appends an existing folder not yet listed (letter case ignored) and saves; false otherwise.
bool addScanPath (const juce::File& folder, AppSettings& settings);
bool addScanPath (const juce::File& folder); // the process-wide settings
// Removes custom folder i and saves; false when i is out of range.
bool removeScanPath (int index, AppSettings& settings);
bool removeScanPath (int index);
