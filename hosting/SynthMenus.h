#pragma once

#include "hosting/SynthAdvice.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "hosting/SynthMenuModel.h"
#include "hosting/SynthMenuScans.h"
#include "ui/ChooserOwner.h"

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

// The editor's synth views and hooks, gathered for one call. The hooks may be kept by what
// outlives the editor (a chooser's completion, a scan's), so they must not reach a closed editor.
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
    std::function<void()> rescan {};                            // deep scan, then the menu again
    FileChooserLauncher launchChooser {};                       // shows the VST3 chooser
    ChooserOwner* choosers = nullptr; // the window's, which holds the VST3 chooser; none: no chooser opens
};

//==============================================================================
// The synth menu.

// The processor's sound sources and the catalogue as the menu lists them.
SynthMenuState readSynthMenuState (KestreluneAudioProcessor& processor, const SynthMenuScans& scans);

// Runs the catalogue's quick scan off the message thread, then builds the menu from the state
// at that moment and shows it at target (the browser's "Browse..."). The chosen id, 0 when
// dismissed, goes to onResult together with the menu it was chosen from. While a scan of the
// menu still runs nothing opens (that scan opens the menu itself when it was asked to).
void showSynthMenu (KestreluneAudioProcessor& processor, SynthMenuScans& scans, juce::Component* target,
                    std::function<void (const SynthMenuModel&, int)> onResult);

// Acts on an id of that menu: switches the sound source, opens the VST3 chooser, unloads, asks
// for a deep scan (views.rescan) or loads the plug-in path the menu listed under the id.
void handleSynthMenuResult (SynthViews& views, const SynthMenuModel& menu, int id);

// The "Select a VST3 plugin" chooser (pattern "*.vst3"), held by `choosers` (it closes with
// their window) and shown through `launch`. A bundle is a folder here, so both the folder and
// the library inside it can be chosen; either gives the bundle's path to onChosen.
void browseForVst3Plugin (std::function<void (const juce::String& path)> onChosen, ChooserOwner& choosers,
                          const FileChooserLauncher& launch = {});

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
