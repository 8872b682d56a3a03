/*
 * Carries out what the user picks for the synth: it switches between a hosted plug-in, the
 * built-in engines and silence, and keeps the views in step. A menu choice becomes an action, and
 * the action changes the processor's builtInActive and samplerSelected flags, the hosted plug-in
 * and the visible panels. Loading runs in two halves, a request whose result is posted back and a
 * completion that settles flags, parameter slots, the plug-in's window and the advice text.
 * Wherever a plug-in is unloaded here, its editor is closed first.
 */
#include "hosting/SynthMenus.h"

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
// Contains "out of the box", a phrase that stands for tier 0, which is why the built-in engines
// pass 0 to setSynthInfo directly.
const juce::String builtInNotes = "Fully MPE compatible out of the box";

// The hooks in SynthViews are optional, and calling an empty std::function throws, so this and the
// next two helpers turn a missing hook or editor into a no-op.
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
    // Before the first layout the browser has no size; copying its empty bounds would make the
    // shown view invisible, so the view then keeps the bounds it has.
    if (! place.getBounds().isEmpty())
        shown.setBounds (place.getBounds());
    shown.setVisible (true);
}

void showPopupAt (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> onResult)
{
    auto options = juce::PopupMenu::Options();
    // With no target JUCE places the menu at the mouse position.
    if (target != nullptr)
        options = options.withTargetComponent (target);

    // Returns at once; the callback holds its own copy of onResult because this call's arguments
    // are gone by the time the user chooses.
    menu.showMenuAsync (options, [onResult] (int id)
                        {
                            if (onResult)
                                onResult (id);
                        });
}
} // namespace

//==============================================================================
SynthMenuState readSynthMenuState (KestreluneAudioProcessor& processor, const SynthMenuScans& scans)
{
    SynthMenuState state;
    state.builtInActive = processor.builtInActive.load();
    state.samplerSelected = processor.samplerSelected.load();
    state.pluginLoaded = soundEngines (processor).pluginHost.isPluginLoaded();
    // The name is asked for only while a plug-in is loaded, so an empty name goes with
    // pluginLoaded false.
    state.pluginName = state.pluginLoaded ? soundEngines (processor).pluginHost.getPluginName() : juce::String();
    state.hasFullScan = scans.hasFullScan();
    state.entries = scans.entries();
    return state;
}

void showSynthMenu (KestreluneAudioProcessor& processor, SynthMenuScans& scans, juce::Component* target,
                    std::function<void (const SynthMenuModel&, int)> onResult)
{
    // The target may be deleted while the scan runs. The safe pointer then turns null and the menu
    // still opens, just without a target.
    juce::Component::SafePointer<juce::Component> safeTarget (target);

    // Capturing scans by reference holds because run drops this completion once the scans object
    // is gone; the processor must outlive that object. The result of run is ignored, so a request
    // made during a running scan is simply dropped.
    scans.run (SynthMenuScans::Kind::quick, [&processor, &scans, safeTarget, onResult]
    {
        // The menu keeps what it lists: its result is read against this model, not against
        // the catalogue as a later scan may have left it.
        auto menu = std::make_shared<SynthMenuModel> (buildSynthMenuModel (readSynthMenuState (processor, scans)));
        // The popup is only a rendering of the model. The callback's shared pointer keeps the
        // model alive until the user has chosen or dismissed.
        showPopupAt (menu->toPopupMenu(), safeTarget.getComponent(), [menu, onResult] (int id)
        {
            if (onResult)
                onResult (*menu, id);
        });
    });
}

void handleSynthMenuResult (SynthViews& views, const SynthMenuModel& menu, int id)
{
    auto& processor = views.processor;
    const auto action = synthMenuActionFor (menu, id);
    using Kind = SynthMenuAction::Kind;

    switch (action.kind)
    {
        case Kind::useBuiltInSynth:
            closeAndUnload (views);
            processor.builtInActive.store (true);
            processor.samplerSelected.store (false);
            // Mapping comes before the refresh, so the strip reads its names after the slots have
            // been assigned.
            processor.mapBuiltInSynthParameters();
            views.paramStrip.refreshParamNames();
            views.samplerPanel.setVisible (false);
            setActiveTab (views, 1);
            break;

        case Kind::useSampler:
            closeAndUnload (views);
            processor.builtInActive.store (true);
            processor.samplerSelected.store (true);
            views.paramStrip.refreshParamNames();
            views.synthPanel.setVisible (false);
            // The browser lends its bounds to the sampler panel. Hiding it afterwards leaves those
            // bounds intact, so later switches can still use them.
            showInPlaceOf (views.samplerPanel, views.browser);
            views.browser.setVisible (false);
            views.paramStrip.setVisible (true);
            setTabText (views, "Piano Roll");
            setActiveTab (views, 1);
            break;

        case Kind::browse:
            // requestLoad is copied into the callback because the views are gathered for one call
            // and may be gone when the chooser finishes. The browser stays as it is until a load
            // actually succeeds.
            if (views.choosers != nullptr)
                browseForVst3Plugin ([requestLoad = views.requestLoad] (const juce::String& path)
                                     {
                                         if (requestLoad)
                                             requestLoad (path);
                                     },
                                     *views.choosers, views.launchChooser);
            break;

        // The engine flags are left alone: a successful load has already cleared both, so
        // unloading leaves silence rather than bringing a built-in engine back. Unlike
        // unloadHostedSynth, this keeps the current tab.
        case Kind::unload:
            closeAndUnload (views);
            setTabText (views, "Synth");
            repaintEditor (views);
            break;

        case Kind::scan:
            if (views.rescan)
                views.rescan();
            break;

        case Kind::loadPlugin:
            if (views.requestLoad)
                views.requestLoad (action.path);
            break;

        case Kind::nothing:
            break;
    }
}

void browseForVst3Plugin (std::function<void (const juce::String& path)> onChosen, ChooserOwner& choosers,
                          const FileChooserLauncher& launch)
{
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::canSelectDirectories;

    choosers.launch (std::make_unique<juce::FileChooser> ("Select a VST3 plugin", juce::File(), "*.vst3", true), flags,
                     [onChosen = std::move (onChosen)] (const juce::File& chosen)
                     {
                         // A cancelled JUCE chooser yields an empty file, whose empty path ends
                         // here without a call to onChosen.
                         const auto path = chosen.getFullPathName();
                         if (path.isNotEmpty() && onChosen)
                             onChosen (vst3BundleFor (juce::File (path)).getFullPathName());
                     },
                     launch);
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
                                                                                    // The lambda owns copies of ok and error, since the
                                                                                    // host's error reference need not last until the
                                                                                    // message is handled.
                                                                                    if (onLoaded)
                                                                                        onLoaded (ok, error);
                                                                                });
                                           });
}

//==============================================================================
EditorGrowth computeEditorGrowth (int editorWidth, int editorHeight, int componentWidth, int componentHeight)
{
    // An 800 x 600 editor given a 1900 x 1100 component becomes 1912 x 1192, with maxima of 2112
    // and 1392. A 700 x 500 component needs just 712 x 592, so the size stays and changed is
    // false.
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
    // Leaves the resize limits untouched too, so a small plug-in editor does not alter what the
    // user may resize to.
    if (! growth.changed)
        return;

    // The limits go up before the size, so the new size already lies within them when it is
    // applied.
    editor.setResizeLimits (600, 400, growth.maxWidth, growth.maxHeight);
    editor.setSize (growth.width, growth.height);
}

bool handPluginEditorToBrowser (HostedPluginEditor& browser, KestreluneAudioProcessor& processor)
{
    // Runs before the host is asked for an editor, so the previous one is closed even if the new
    // plug-in has none.
    browser.closePluginEditor();

    auto* pluginEditor = soundEngines (processor).pluginHost.getPluginEditor();
    if (pluginEditor == nullptr)
        return false;

    // The raw pointer from the host is owned from here on by the browser. Attaching the window
    // comes last, once the browser holds the component.
    browser.setPluginEditor (std::unique_ptr<juce::Component> (pluginEditor));
    browser.setBrowserVisible (false);
    browser.attachPluginEditorWindow();
    return true;
}

void onHostedPluginLoaded (SynthViews& views, bool ok, const juce::String& error)
{
    // A failed load returns before any flag, slot or view is changed here.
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

    // The hand-over is the left operand, so it happens even without an editor to grow. When it
    // returns true the browser's pluginEditor is set, which the dereference relies on.
    if (handPluginEditorToBrowser (views.browser, processor) && views.editor != nullptr)
        growEditorToHold (*views.editor, *views.browser.pluginEditor);

    setActiveTab (views, 1);

    if (! views.browser.hasPluginEditor())
        views.browser.repaint();

    // The advice is looked up by the name the loaded plug-in reports, not by the path or the menu
    // text. The tier is then derived from those notes, so a synth unknown to the catalogue is
    // rated by the generic text.
    const auto name = soundEngines (processor).pluginHost.getPluginName();
    const auto notes = findAdviceNotes (soundEngines (processor).getPluginCatalog().getEntries(), name);
    views.paramStrip.setSynthInfo (name, notes, compatTierForNotes (notes));

    setTabText (views, "Piano Roll");
}

//==============================================================================
void useBuiltInSynthFromBrowser (SynthViews& views)
{
    // The hosted plug-in goes before builtInActive is set, so the built-in synth is not switched
    // on beside it.
    closeAndUnload (views);
    views.processor.builtInActive.store (true);
    views.processor.samplerSelected.store (false);

    views.browser.setVisible (false);
    views.paramStrip.setVisible (true);
    views.samplerPanel.setVisible (false);
    // Works although the browser is already hidden, because hiding a JUCE component does not
    // change its bounds.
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
    // The two panels are different types, so one is cast to their common base to give the
    // conditional a single type.
    juce::Component& shown = toSampler ? static_cast<juce::Component&> (views.samplerPanel) : views.synthPanel;
    juce::Component& hidden = toSampler ? static_cast<juce::Component&> (views.synthPanel) : views.samplerPanel;

    // Only the choice of engine changes: builtInActive is neither set nor tested, and no plug-in
    // is unloaded, so a built-in engine is expected to be active already.
    views.processor.samplerSelected.store (toSampler);
    hidden.setVisible (false);
    // Takes the bounds of the panel just hidden, not the browser's, so the new panel appears
    // exactly where the old one was.
    showInPlaceOf (shown, hidden);
    views.paramStrip.setSynthInfo (toSampler ? samplerName : builtInSynthName, builtInNotes, 0);
    repaintEditor (views);
}
} // namespace

void switchToSampler (SynthViews& views)        { switchBuiltInPanel (views, true); }
void switchToBuiltInSynth (SynthViews& views)   { switchBuiltInPanel (views, false); }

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

// The tab changes before its text is set, and the built-in flags are not touched, so no engine
// starts in the plug-in's place.
void unloadHostedSynth (SynthViews& views)
{
    closeAndUnload (views);
    setActiveTab (views, 0);
    setTabText (views, "Synth");
    repaintEditor (views);
}

void confirmNewSynth (juce::Component* associated, std::function<void (int)> onResult)
{
    // Passing a callback makes the box asynchronous: the call returns before the user answers, so
    // the switch itself must happen in onResult.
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
    // Both flags are cleared, since unloading the plug-in alone would leave an active built-in
    // engine sounding.
    views.processor.builtInActive.store (false);
    views.processor.samplerSelected.store (false);
    views.synthPanel.setVisible (false);
    views.samplerPanel.setVisible (false);
    views.browser.setVisible (true);
    views.paramStrip.setSynthInfo ({}, {}, 0);
    setTabText (views, "Synth");

    // Changing visibility does not trigger a layout in JUCE, and the editor's size is unchanged,
    // so the layout is run by hand to place the browser.
    if (views.editor != nullptr)
        views.editor->resized();
    repaintEditor (views);
}
