#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PluginCatalog;

// The synth browser on the editor's Synth tab. While no hosted plug-in editor is held it shows
// its own controls (help, browse, the scan-paths gear and a list of synths to load); once a
// VST3 synth is loaded the editor hands the plug-in's own editor component to it and the
// browser shows that component as a native child window of the program's top-level window in
// place of its controls. It reports to the editor only through its six callbacks.
class HostedPluginEditor : public juce::Component
{
public:
    HostedPluginEditor();
    ~HostedPluginEditor() override;

    //==============================================================================
    // Callbacks set by the editor; an empty callback is not called.
    std::function<void()> onBrowse;                               // "Browse...": the synth menu
    std::function<void (const juce::File&)> onPluginSelected;     // a listed VST3 file to load
    std::function<void()> onSettings;                             // the gear: the scan-path menu
    std::function<void()> onBuiltInSynthSelected;                 // the built-in synth's row
    std::function<void()> onSamplerSelected;                      // set by the editor, never called here
    std::function<void()> onHelp;                                 // "?"

    // Recently loaded plug-in files, newest first (a copy of the host's list).
    juce::StringArray recentPaths;
    void setRecentPaths (const juce::StringArray& paths);

    // The processor's catalogue, not owned; null means no catalogue lists.
    PluginCatalog* catalog = nullptr;

    // The hosted plug-in's editor while the browser shows it, and whether it sits on the
    // desktop as a native child window. The editor writes these directly.
    std::unique_ptr<juce::Component> pluginEditor;
    bool pluginEditorAttached = false;
    // Set by the editor while one of its overlays covers the plug-in window; while set the
    // browser never shows that window.
    bool pluginEditorHidden = false;

    // Name of the plug-in whose editor is shown; empty when none.
    juce::String shownPluginName;

    //==============================================================================
    // Replaces (and deletes) any held plug-in editor; the new one is marked not yet attached.
    void setPluginEditor (std::unique_ptr<juce::Component> editorComponent, const juce::String& pluginName = {});
    bool hasPluginEditor() const noexcept { return pluginEditor != nullptr; }

    // Shows or hides the browser's own controls together.
    void setBrowserVisible (bool shouldBeVisible);
    bool isBrowserVisible() const noexcept { return browserVisible; }

    // When a plug-in editor is held and not attached yet: puts it on the desktop as a child of
    // the top-level window, gives it the browser's visibility and centres it over the browser.
    void attachPluginEditorWindow();

    // Places the attached plug-in window at the browser's top edge, centred across its width.
    void positionPluginEditor();

    // Shows the attached plug-in window exactly while the browser is showing and no overlay
    // hides it (pluginEditorHidden); hides it otherwise.
    void syncPluginEditorVisibility();

    // Deletes the held plug-in editor (taken off the desktop first when attached), clears the
    // shown plug-in name and shows the browser's controls again.
    void closePluginEditor();

    // Refills the synth list from the built-in entry, the recent paths and the catalogue.
    void rebuildLists();
    // rebuildLists when a catalogue is set and holds at least one entry; the editor installs
    // this as the catalogue's update callback.
    void refreshListsIfCatalogFilled();

    // The list's row handler: an empty file is the built-in synth; an existing file is handed
    // to onPluginSelected; a missing file does nothing.
    void handleListSelection (const juce::File& file);

    // One row of the synth list: its text and its file (empty for the built-in synth).
    struct ListRow
    {
        juce::String text;
        juce::File file;
    };
    const std::vector<ListRow>& getListRows() const noexcept { return rows; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    juce::TextButton helpButton { "?" };
    juce::TextButton browseButton { "Browse..." };
    juce::TextButton settingsButton;
    juce::ListBox synthList;

private:
    class RowModel;

    std::unique_ptr<RowModel> rowModel;
    std::vector<ListRow> rows;
    bool browserVisible = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedPluginEditor)
};
