#pragma once

#include "hosting/browser/MpeGuideDialog.h"
#include "hosting/browser/TierPanel.h"
#include "ui/BevelButtonLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PluginCatalog;

// The synth browser on the editor's Synth tab. While no hosted plug-in editor is held it shows
// its own controls: "Quick Scan", "Deep Scan", "?", "Browse...", the scan-paths gear, and the
// catalogue in four tier panels over a star field. Once a VST3 synth is loaded the editor hands
// the plug-in's own editor to it, and the browser shows that component as a native child window
// of the program's top-level window at its top edge, centred, kept in place by a 33 ms timer.
// It reports to the editor only through its six callbacks.
//
// Scans run on the catalogue's scan thread; their completions come back to the message thread
// through safe pointers, so a browser destroyed meanwhile is skipped. A deep scan shows its
// progress in the hint line and "Deep Scan" cancels it while it runs. While a scan of the synth
// menu runs (the editor says so), "Browse..." reads "Scanning..." and waits, and a deep one
// shows its progress in the hint line too.
class HostedPluginEditor : public juce::Component,
                           private juce::Timer
{
public:
    using BevelLF = BevelButtonLook;
    using GearBtnLF = GearButtonLook;

    HostedPluginEditor();
    ~HostedPluginEditor() override;

    //==============================================================================
    // Callbacks set by the editor; an empty callback is not called.
    std::function<void()> onBrowse;                               // "Browse...": the synth menu
    std::function<void (const juce::File&)> onPluginSelected;     // a listed bundle that exists
    std::function<void()> onSettings;                             // the gear: the scan-path menu
    std::function<void()> onBuiltInSynthSelected;                 // the built-in synth's row
    std::function<void()> onSamplerSelected;                      // a row naming the sampler sentinel
    std::function<void()> onHelp;                                 // "?"

    juce::TextButton settingsButton;

    // The hosted plug-in's editor while the browser shows it, and whether it sits on the
    // desktop as a native child window. The editor writes these directly.
    std::unique_ptr<juce::Component> pluginEditor;
    bool pluginEditorAttached = false;
    // Set by the editor while one of its overlays covers the plug-in window; while set the
    // browser never changes that window's visibility.
    bool pluginEditorHidden = false;

    bool deepScanRunning = false;
    bool quickScanRunning = false;
    // A deep scan of the synth menu runs (its progress shows as the browser's own does).
    bool menuDeepScanRunning = false;
    void* attachedWindowHandle = nullptr;

    juce::TextButton quickScanButton { "Quick Scan" };
    juce::TextButton deepScanButton { "Deep Scan" };
    juce::TextButton helpButton { "?" };
    juce::TextButton browseButton { "Browse..." };

    // The processor's catalogue, not owned (the processor outlives every editor); null means no
    // scans and no lists.
    PluginCatalog* catalog = nullptr;

    TierPanel mpeCompatiblePanel, basicMidiPanel, unknownPanel, notCompatiblePanel;
    std::unique_ptr<MpeGuideDialog> guideDialog;

    //==============================================================================
    void startQuickScan();
    void onQuickScanFinished();
    void confirmDeepScan();
    void startDeepScan (int confirmationResult);
    void onDeepScanFinished();

    // The synth menu's scan started (running, deep or quick) or ended.
    void showMenuScanRunning (bool running, bool deep);

    void rebuildLists();
    void refreshListsIfCatalogFilled();

    // Shows or hides the five buttons and the four panels together.
    void setBrowserVisible (bool shouldBeVisible);

    // Replaces (and deletes) any held plug-in editor; the new one is marked not yet attached.
    void setPluginEditor (std::unique_ptr<juce::Component> editorComponent);
    bool hasPluginEditor() const noexcept { return pluginEditor != nullptr; }

    void attachPluginEditorWindow();
    void positionPluginEditor();
    void syncPluginEditorVisibility();
    void closePluginEditor();

    // A row's file: empty is the built-in synth, the sampler sentinel's name the sampler, an
    // existing bundle a plug-in to load; anything else does nothing.
    void handleListSelection (const juce::File& file);
    void showGuide (const juce::String& synthName, const juce::String& guideText);
    void closeGuide();

    // The built-in synth's row, pinned first in the MPE compatible panel.
    static PluginEntry builtInSynthEntry();
    // The first show's fill: the cache when the catalogue is empty, else the lists; true when a
    // quick scan should follow (nothing cached).
    bool fillFromCatalogueOnFirstShow();
    // The hint line under the title (the scan's progress while a deep scan of the browser or of
    // the synth menu runs).
    juce::String getHintText() const;

    static constexpr const char* samplerSentinelName = "__kestrelune_sampler_sentinel__";

    //==============================================================================
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;

private:
    void timerCallback() override;
    void showDeepScanProgress();
    juce::Array<juce::Component*> browserControls();

    BevelLF quickScanLook { makeSkyButtonPalette() };
    BevelLF deepScanLook { makeNeutralButtonPalette() };
    BevelLF helpBrowseLook { makeNeutralButtonPalette() };
    GearBtnLF gearLook { makeNeutralButtonPalette() };

    juce::String shownHint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedPluginEditor)
};
