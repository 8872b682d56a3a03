#include "hosting/SynthMenus.h"

#include "settings/AppSettings.h"
#include "engine/Processor.h"
#include "hosting/HostedPluginEditor.h"
#include "hosting/ParamMappingStrip.h"
#include "sound/BuiltInSamplerPanel.h"
#include "sound/BuiltInSynthPanel.h"
#include "hosting/SoundEngines.h"

namespace
{
const juce::String checkMark = juce::String::charToString ((juce::juce_wchar) 0x2713) + " ";
const juce::String builtInSynthName = "Kestrelune Synth";
const juce::String samplerName = "Kestrelune Sampler";
const juce::String builtInNotes = "Fully MPE compatible out of the box";

void setTabText (SynthViews& views, const juce::String& text)
{
    if (views.setTabText)
        views.setTabText (text);
}

void setActiveTab (SynthViews& views, int tab)
{
    if (views.setActiveTab)
        views.setActiveTab (tab);
}

void repaintEditor (SynthViews& views)
{
    if (views.editor != nullptr)
        views.editor->repaint();
}

// Closes the browser's plug-in editor before the plug-in goes, so no editor outlives its
// plug-in.
void closeAndUnload (SynthViews& views)
{
    views.browser.closePluginEditor();
    soundEngines (views.processor).pluginHost.unloadPlugin();
}

// Places one synth view where the browser sits.
void showInPlaceOf (juce::Component& shown, const juce::Component& place)
{
    if (! place.getBounds().isEmpty())
        shown.setBounds (place.getBounds());
    shown.setVisible (true);
}

void showPopupAt (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> onResult)
{
    auto options = juce::PopupMenu::Options();
    if (target != nullptr)
        options = options.withTargetComponent (target);

    menu.showMenuAsync (options, [onResult] (int id)
                        {
                            if (onResult)
                                onResult (id);
                        });
}
} // namespace

//==============================================================================
juce::PopupMenu buildSynthMenu (KestreluneAudioProcessor& processor)
{
    const bool loaded = soundEngines (processor).pluginHost.isPluginLoaded();
    const bool builtIn = processor.builtInActive.load();
    const bool sampler = processor.samplerSelected.load();

    juce::PopupMenu menu;
    const juce::String synthText = "Kestrelune Synth (WIP)";
    const juce::String samplerText = "Kestrelune Sampler (WIP)";
    menu.addItem (SynthMenuIds::builtInSynth, (builtIn && ! sampler && ! loaded ? checkMark : juce::String()) + synthText);
    menu.addItem (SynthMenuIds::sampler, (sampler ? checkMark : juce::String()) + samplerText);
    menu.addSeparator();
    menu.addItem (SynthMenuIds::browse, "Browse for VST3...");

    if (loaded)
    {
        menu.addSeparator();
        menu.addItem (SynthMenuIds::unload, "Unload: " + soundEngines (processor).pluginHost.getPluginName());
    }

    return menu;
}

void showSynthMenu (KestreluneAudioProcessor& processor, juce::Component* target, std::function<void (int)> onResult)
{
    showPopupAt (buildSynthMenu (processor), target, std::move (onResult));
}

void handleSynthMenuResult (SynthViews& views, int id)
{
    auto& processor = views.processor;

    switch (id)
    {
        case SynthMenuIds::builtInSynth:
            closeAndUnload (views);
            processor.builtInActive.store (true);
            processor.samplerSelected.store (false);
            processor.mapBuiltInSynthParameters();
            views.paramStrip.refreshParamNames();
            views.samplerPanel.setVisible (false);
            setActiveTab (views, 1);
            break;

        case SynthMenuIds::sampler:
            closeAndUnload (views);
            processor.builtInActive.store (true);
            processor.samplerSelected.store (true);
            views.paramStrip.refreshParamNames();
            views.synthPanel.setVisible (false);
            showInPlaceOf (views.samplerPanel, views.browser);
            views.browser.setVisible (false);
            views.paramStrip.setVisible (true);
            setTabText (views, "Piano Roll");
            setActiveTab (views, 1);
            break;

        case SynthMenuIds::browse:
            browseForVst3Plugin ([requestLoad = views.requestLoad] (const juce::String& path)
                                 {
                                     if (requestLoad)
                                         requestLoad (path);
                                 });
            break;

        case SynthMenuIds::unload:
            closeAndUnload (views);
            setTabText (views, "Synth");
            repaintEditor (views);
            break;

        default:
            break;
    }
}

void browseForVst3Plugin (std::function<void (const juce::String& path)> onChosen)
{
    auto chooser = std::make_shared<juce::FileChooser> ("Select a VST3 plugin", juce::File(), "*.vst3", true);

    // The completion holds the chooser until it has run.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::canSelectDirectories,
                          [chooser, onChosen] (const juce::FileChooser& fc)
                          {
                              const auto path = fc.getResult().getFullPathName();
                              if (path.isNotEmpty() && onChosen)
                                  onChosen (path);
                          });
}

void requestHostedPluginLoad (KestreluneAudioProcessor& processor, const juce::String& path,
                              std::function<void (bool ok, const juce::String& error)> onLoaded)
{
    soundEngines (processor).pluginHost.loadHostedPlugin (path, [onLoaded] (bool ok, const juce::String& error)
                                           {
                                               // Always posted, so the caller's state is settled
                                               // before the result arrives.
                                               juce::MessageManager::callAsync ([onLoaded, ok, error]
                                                                                {
                                                                                    if (onLoaded)
                                                                                        onLoaded (ok, error);
                                                                                });
                                           });
}

//==============================================================================
EditorGrowth computeEditorGrowth (int editorWidth, int editorHeight, int componentWidth, int componentHeight)
{
    EditorGrowth growth;
    growth.width = juce::jmax (editorWidth, componentWidth + 12);
    growth.height = juce::jmax (editorHeight, componentHeight + 92);
    growth.changed = growth.width != editorWidth || growth.height != editorHeight;
    growth.maxWidth = juce::jmax (2000, growth.width + 200);
    growth.maxHeight = juce::jmax (1200, growth.height + 200);
    return growth;
}

void growEditorToHold (juce::AudioProcessorEditor& editor, const juce::Component& pluginEditor)
{
    const auto growth = computeEditorGrowth (editor.getWidth(), editor.getHeight(),
                                             pluginEditor.getWidth(), pluginEditor.getHeight());
    if (! growth.changed)
        return;

    editor.setResizeLimits (600, 400, growth.maxWidth, growth.maxHeight);
    editor.setSize (growth.width, growth.height);
}

bool handPluginEditorToBrowser (HostedPluginEditor& browser, KestreluneAudioProcessor& processor)
{
    browser.closePluginEditor();

    auto* pluginEditor = soundEngines (processor).pluginHost.getPluginEditor();
    if (pluginEditor == nullptr)
        return false;

    browser.setPluginEditor (std::unique_ptr<juce::Component> (pluginEditor), soundEngines (processor).pluginHost.getPluginName());
    browser.setBrowserVisible (false);
    browser.attachPluginEditorWindow();
    return true;
}

int compatTierForNotes (const juce::String& notes)
{
    const auto lower = notes.toLowerCase();

    if (lower.contains ("no mpe") || lower.contains ("not supported") || lower.contains ("basic midi only"))
        return 2;
    if (lower.contains ("ready") || lower.contains ("out of the box") || lower.contains ("mpe presets"))
        return 0;
    if (lower.contains ("may or may not"))
        return 3;
    return 1;
}

juce::String genericSynthNotes (const juce::String& name)
{
    return name + " may or may not be MPE compatible.\nPlease refer to " + name
         + "'s documentation for MPE setup instructions.";
}

void onHostedPluginLoaded (SynthViews& views, bool ok, const juce::String& error)
{
    if (! ok)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Failed to load plugin", error);
        return;
    }

    auto& processor = views.processor;
    processor.builtInActive.store (false);
    processor.samplerSelected.store (false);

    // Mappings made for an earlier synth never survive a new load.
    for (int i = 0; i < KestreluneAudioProcessor::numParameterSlots; ++i)
        if (processor.getParameterSlot (i) != nullptr)
            processor.unmapParameterSlot (i);

    views.paramStrip.refreshParamNames();

    if (handPluginEditorToBrowser (views.browser, processor) && views.editor != nullptr)
        growEditorToHold (*views.editor, *views.browser.pluginEditor);

    setActiveTab (views, 1);

    if (! views.browser.hasPluginEditor())
        views.browser.repaint();

    const auto name = soundEngines (processor).pluginHost.getPluginName();
    const auto notes = genericSynthNotes (name);
    views.paramStrip.setSynthInfo (name, notes, compatTierForNotes (notes));

    setTabText (views, "Piano Roll");
}

//==============================================================================
void useBuiltInSynthFromBrowser (SynthViews& views)
{
    closeAndUnload (views);
    views.processor.builtInActive.store (true);
    views.processor.samplerSelected.store (false);

    views.browser.setVisible (false);
    views.paramStrip.setVisible (true);
    views.samplerPanel.setVisible (false);
    showInPlaceOf (views.synthPanel, views.browser);

    views.processor.mapBuiltInSynthParameters();
    views.paramStrip.refreshParamNames();
    setTabText (views, "Piano Roll");
    views.paramStrip.setSynthInfo (builtInSynthName, builtInNotes, 0);
    repaintEditor (views);
}

namespace
{
// The synth panel's "Sampler" tab and the sampler panel's "Synth" tab: the chosen panel takes
// the other's place.
void switchBuiltInPanel (SynthViews& views, bool toSampler)
{
    juce::Component& shown = toSampler ? static_cast<juce::Component&> (views.samplerPanel) : views.synthPanel;
    juce::Component& hidden = toSampler ? static_cast<juce::Component&> (views.synthPanel) : views.samplerPanel;

    views.processor.samplerSelected.store (toSampler);
    hidden.setVisible (false);
    showInPlaceOf (shown, hidden);
    views.paramStrip.setSynthInfo (toSampler ? samplerName : builtInSynthName, builtInNotes, 0);
    repaintEditor (views);
}

// Closing a built-in panel goes back to the browser; the built-in engine keeps sounding.
void closeBuiltInPanel (SynthViews& views, juce::Component& panel)
{
    panel.setVisible (false);
    views.paramStrip.setVisible (false);
    views.browser.setVisible (true);
    repaintEditor (views);
}
} // namespace

void switchToSampler (SynthViews& views)        { switchBuiltInPanel (views, true); }
void switchToBuiltInSynth (SynthViews& views)   { switchBuiltInPanel (views, false); }
void closeBuiltInSynthPanel (SynthViews& views) { closeBuiltInPanel (views, views.synthPanel); }
void closeSamplerPanel (SynthViews& views)      { closeBuiltInPanel (views, views.samplerPanel); }

//==============================================================================
void showUnloadSynthMenu (KestreluneAudioProcessor& processor, juce::Component* target, std::function<void (int)> onResult)
{
    if (! soundEngines (processor).pluginHost.isPluginLoaded())
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader (soundEngines (processor).pluginHost.getPluginName());
    menu.addSeparator();
    menu.addItem (1, "Unload Synth");
    showPopupAt (menu, target, std::move (onResult));
}

void unloadHostedSynth (SynthViews& views)
{
    closeAndUnload (views);
    setActiveTab (views, 0);
    setTabText (views, "Synth");
    repaintEditor (views);
}

void confirmNewSynth (juce::Component* associated, std::function<void (int)> onResult)
{
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "Switch Synth?",
                                        "Your current synth settings will be lost.\nAre you sure you want to load a different synth?",
                                        "Switch", "Cancel", associated,
                                        juce::ModalCallbackFunction::create ([onResult] (int result)
                                                                             {
                                                                                 if (onResult)
                                                                                     onResult (result);
                                                                             }));
}

void clearSynthChoice (SynthViews& views)
{
    closeAndUnload (views);
    views.processor.builtInActive.store (false);
    views.processor.samplerSelected.store (false);
    views.synthPanel.setVisible (false);
    views.samplerPanel.setVisible (false);
    views.browser.setVisible (true);
    views.paramStrip.setSynthInfo ({}, {}, 0);
    setTabText (views, "Synth");

    if (views.editor != nullptr)
        views.editor->resized();
    repaintEditor (views);
}

//==============================================================================
juce::StringArray getDefaultVst3Folders()
{
    return { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getFullPathName(),
             "/usr/lib/vst3", "/usr/local/lib/vst3" };
}

juce::PopupMenu buildScanPathsMenu()
{
    return buildScanPathsMenu (AppSettings::getInstance().customScanPaths);
}

juce::PopupMenu buildScanPathsMenu (const juce::StringArray& custom)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("VST3 Scan Paths");

    for (const auto& folder : getDefaultVst3Folders())
        menu.addItem (-1, folder + "  (default)", false);

    for (int i = 0; i < custom.size(); ++i)
    {
        juce::PopupMenu sub;
        sub.addItem (200 + i, "Remove this path");
        menu.addSubMenu (custom[i], sub);
    }

    menu.addSeparator();
    menu.addItem (100, "Add scan path...");
    return menu;
}

void showScanPathsMenu (juce::Component* target, std::function<void (int)> onResult)
{
    showPopupAt (buildScanPathsMenu(), target, std::move (onResult));
}

void handleScanPathsMenuResult (int id)
{
    if (id == 100)
    {
        auto start = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
        auto chooser = std::make_shared<juce::FileChooser> ("Select VST3 scan directory", start, juce::String(), true);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [chooser] (const juce::FileChooser& fc) { addScanPath (fc.getResult()); });
        return;
    }

    if (id >= 200)
        removeScanPath (id - 200);
}

bool addScanPath (const juce::File& folder)
{
    return addScanPath (folder, AppSettings::getInstance());
}

bool addScanPath (const juce::File& folder, AppSettings& settings)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return false;

    const auto path = folder.getFullPathName();

    for (const auto& existing : settings.customScanPaths)
        if (existing.equalsIgnoreCase (path))
            return false;

    settings.customScanPaths.add (path);
    settings.save();
    return true;
}

bool removeScanPath (int index)
{
    return removeScanPath (index, AppSettings::getInstance());
}

bool removeScanPath (int index, AppSettings& settings)
{
    if (index < 0 || index >= settings.customScanPaths.size())
        return false;

    settings.customScanPaths.remove (index);
    settings.save();
    return true;
}
