/*
 * Connects the editor's menus, dialogs and export commands to the functions and objects that do
 * the work. Menus and prompts open and return at once; the answer comes later through a callback
 * that first checks whether the editor still exists, then passes the result on. Handlers that act
 * on the synth build their views when the result arrives. The routing dialog and the guide card
 * belong to the editor, which reports them to pluginWindowCover on opening and closing, so those
 * calls must stay paired.
 */
#include "editor/PluginEditor.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "engine/Processor.h"
#include "hosting/MpeRecordingDialog.h"
#include "hosting/browser/MpeGuideDialog.h"
#include "hosting/RoutingDialog.h"
#include "hosting/ScanPathsMenu.h"
#include "sound/AudioExportWindow.h"
#include "hosting/SoundEngines.h"
#include "ui/ChooserOwner.h"


namespace
{
// Six steps joined by bare commas. None of them contains a comma of its own, which keeps the
// breaks between steps unambiguous.
const juce::String automationGuideText (
    "Select a slot from the Param dropdown (e.g. Param 1),Click Learn -- it will glow green,"
    "Tweak the knob/slider you want bound on the synth,Click Learn again to finish,"
    "The parameter is now automatable from your DAW!,Use the X button to remove a mapping");

} // namespace

//==============================================================================
// File menu and note-file commands.

void KestreluneAudioProcessorEditor::showFileMenu()
{
    // The menu shows the state as it was read on opening. The choice comes back later, when the
    // editor may already be deleted, hence the safe pointer.
    MainMenu::show (fileButton, *this, MainMenu::readState (audioProcessor, pianoRollEditor),
                    [safe = juce::Component::SafePointer<KestreluneAudioProcessorEditor> (this)] (int itemId)
                    {
                        if (safe != nullptr)
                            safe->handleFileMenuResult (itemId);
                    });
}

void KestreluneAudioProcessorEditor::handleFileMenuResult (int itemId)
{
    MainMenu::handleResult (itemId, makeFileMenuActions());
}

// The actions capture this and the piano roll without a safe pointer, so they must not be kept
// beyond the editor's life. A new set is built for each menu result.
MainMenu::Actions KestreluneAudioProcessorEditor::makeFileMenuActions()
{
    MainMenu::Actions actions;
    MainMenu::connectFileCommands (actions, fileCommands);

    // The lambdas below capture what this local reference refers to, not the local itself, so they
    // stay usable after the method has returned.
    auto& roll = pianoRollEditor;

    actions.clearScan = [this]
    {
        // A running analysis would otherwise put its spectrogram back when it finishes.
        soundEngines (audioProcessor).referenceAudio.cancelAnalysis();
        soundEngines (audioProcessor).referenceAudio.clear();
        pianoRollEditor.repaint();
    };
    actions.toggleOscilloscope = [&roll]
    {
        roll.toggleOscilloscope();
        roll.repaint();
    };
    actions.showMidiRouting = [this] { showRoutingDialog(); };
    actions.showMpeRecording = [this] { showMpeRecordingDialog(); };
    actions.showDesign = [&roll]
    {
        roll.openPanel (PianoRollEditor::Panel::design);
    };
    actions.showPreferences = [&roll]
    {
        roll.openPanel (PianoRollEditor::Panel::preferences);
    };
    actions.showCameraSettings = [&roll]
    {
        roll.openPanel (PianoRollEditor::Panel::cameraSettings);
    };
    actions.showHelp = [&roll]
    {
        roll.resetHelpOverlay();
        roll.repaint();
    };

    return actions;
}

void KestreluneAudioProcessorEditor::exportMidiFile()
{
    fileCommands.exportMidiFile();
}

void KestreluneAudioProcessorEditor::exportMpeFile()
{
    fileCommands.exportMpeFile();
}

//==============================================================================
// Synth handlers.

void KestreluneAudioProcessorEditor::exportAudioFile()
{
    // The status is checked before a result window opens: a missing source gets an information box
    // and a failed export a warning, and both end here.
    const auto result = exportNotesToAudio (audioProcessor, pianoRollEditor.getTimelineLengthBeats());

    if (result.status == AudioExportResult::Status::noSource)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, getAudioExportTitle(),
                                                getAudioExportNoSourceMessage());
        return;
    }

    if (result.status == AudioExportResult::Status::failed)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, getAudioExportTitle(),
                                                getAudioExportFailedMessage());
        return;
    }

    // The result window may outlive this editor: while the editor exists the chooser goes into
    // its save-type slot; once it has gone, the chooser has no window to close with and stays
    // until it answers or the framework shuts down.
    showAudioExportResultWindow (result, [safe = SafeEditor (this)] (const juce::File& rendered)
    {
        const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

        if (safe != nullptr)
        {
            // An asynchronous chooser has to outlive the call that launches it, so it is kept in
            // the slot; a local one would be destroyed at the end of this block. Storing it
            // replaces the chooser that was there.
            auto& slot = safe->fileCommands.saveChooser;
            slot = makeSaveAudioChooser ({});
            // The rendered file is captured by value, as the answer comes after this callback has
            // ended. Cancelling gives an empty File, which is passed on in the same way.
            slot->launchAsync (chooserFlags, [rendered] (const juce::FileChooser& fc) { saveRenderedAudioAs (rendered, fc.getResult()); });
            return;
        }

        launchWithoutWindow (makeSaveAudioChooser ({}), chooserFlags,
                             [rendered] (const juce::File& chosen) { saveRenderedAudioAs (rendered, chosen); });
    });
}

// The leading :: on the call below selects the free function; without it the name would find this
// member, which takes no arguments.
void KestreluneAudioProcessorEditor::showSynthMenu()
{
    ::showSynthMenu (audioProcessor, *synthMenuScans, &synthBrowser.browseButton,
                     [safe = SafeEditor (this)] (const SynthMenuModel& menu, int id)
                     {
                         if (safe != nullptr)
                             safe->handleSynthMenuResult (menu, id);
                     });
}

void KestreluneAudioProcessorEditor::handleSynthMenuResult (const SynthMenuModel& menu, int id)
{
    auto views = makeSynthViews();
    ::handleSynthMenuResult (views, menu, id);
}

void KestreluneAudioProcessorEditor::showScanPathsMenu()
{
    // The listed paths come back together with the id, so the handler works with the list that was
    // shown rather than a newer one.
    ScanPathsMenu::show (&synthBrowser.settingsButton, [safe = SafeEditor (this)] (const juce::StringArray& listed, int id)
    {
        if (safe != nullptr)
            safe->handleScanPathsMenuResult (listed, id);
    });
}

void KestreluneAudioProcessorEditor::handleScanPathsMenuResult (const juce::StringArray& listed, int id)
{
    // An edit made while this window's menu scans waits until the scan has finished (or until
    // the window closes, which ends the scan).
    ScanPathsMenu::handleResult (id, listed, choosers, [safe = SafeEditor (this)] (std::function<void()> edit)
    {
        // With the editor gone there is no menu scan of its own to wait for, so the edit runs at
        // once instead of being lost.
        if (safe != nullptr)
            safe->synthMenuScans->whenIdle (std::move (edit));
        else
            edit();
    });
}

void KestreluneAudioProcessorEditor::loadHostedPluginFile (const juce::String& path)
{
    requestHostedPluginLoad (audioProcessor, path, [safe = SafeEditor (this)] (bool ok, const juce::String& error)
    {
        if (safe != nullptr)
            safe->onHostedPluginLoaded (ok, error);
    });
}

// The flag at the end is taken from the plug-in host and not from ok, so it matches what
// updateHostedEditor compares it with on the next tick.
void KestreluneAudioProcessorEditor::onHostedPluginLoaded (bool ok, const juce::String& error)
{
    auto views = makeSynthViews();
    ::onHostedPluginLoaded (views, ok, error);

    // The timer need not hand the same plug-in over a second time.
    hostedPluginSeen = soundEngines (audioProcessor).pluginHost.isPluginLoaded();
}

void KestreluneAudioProcessorEditor::showRoutingDialog()
{
    // The plug-in's native window would sit on top of the dialog.
    if (routingDialog == nullptr)
    {
        // Created on the first showing and again after a close, since closing empties the pointer.
        routingDialog = std::make_unique<RoutingDialog> (audioProcessor);
        routingDialog->onChange = [this]
        {
            routingDialog->applyToProcessor();
            repaint();
        };
        routingDialog->onClose = [this] { closeRoutingDialog(); };
        // Added hidden, so that the dialog appears only after its values and bounds have been set
        // below.
        addChildComponent (*routingDialog);
    }

    pluginWindowCover.opened (routingDialog.get());
    // Runs on each showing, so a dialog that already exists also picks up the processor's current
    // values.
    routingDialog->syncFromProcessor();
    routingDialog->setBounds (getLocalBounds());
    routingDialog->setVisible (true);
    routingDialog->toFront (true);
}

void KestreluneAudioProcessorEditor::closeRoutingDialog()
{
    repaint();
    if (routingDialog == nullptr)
        return;

    // Deleted after the click that closed it has been handled.
    pluginWindowCover.closed (routingDialog.get());
    removeChildComponent (routingDialog.get());
    // The move empties routingDialog, so the next showing creates a new dialog. The pointer
    // becomes a shared_ptr because callAsync takes a std::function, whose contents must be
    // copyable, and a lambda holding a unique_ptr is not.
    juce::MessageManager::callAsync ([dialog = std::shared_ptr<RoutingDialog> (std::move (routingDialog))] {});
}

void KestreluneAudioProcessorEditor::showMpeRecordingDialog()
{
    ::showMpeRecordingDialog (audioProcessor, this);
}

void KestreluneAudioProcessorEditor::showUnloadSynthMenu()
{
    ::showUnloadSynthMenu (audioProcessor, &synthTabButton, [safe = SafeEditor (this)] (int result)
    {
        // Only result 1 unloads the synth; a menu dismissed without a choice returns 0 and changes
        // nothing.
        if (safe == nullptr || result != 1)
            return;

        auto views = safe->makeSynthViews();
        unloadHostedSynth (views);
    });
}

void KestreluneAudioProcessorEditor::confirmSynthSwitch()
{
    confirmNewSynth (this, [safe = SafeEditor (this)] (int result)
    {
        // As with unloading, the synth choice is cleared on result 1 alone.
        if (safe == nullptr || result != 1)
            return;

        auto views = safe->makeSynthViews();
        clearSynthChoice (views);
    });
}

void KestreluneAudioProcessorEditor::showMpeGuide (const juce::String& synthName, const juce::String& guideText)
{
    // A guide that is still open is taken down first. It must be reported closed and removed while
    // its pointer is valid, because the assignment further down deletes it.
    if (guideOverlay != nullptr)
    {
        pluginWindowCover.closed (guideOverlay.get());
        removeChildComponent (guideOverlay.get());
    }

    auto card = std::make_unique<MpeGuideDialog> (synthName, guideText);
    card->onClose = [safe = SafeEditor (this)]
    {
        if (safe != nullptr)
            safe->closeGuideOverlay();
    };

    guideOverlay = std::move (card);
    pluginWindowCover.opened (guideOverlay.get());
    addAndMakeVisible (*guideOverlay);
    guideOverlay->setBounds (0, 0, getWidth(), getHeight());
    // Comes last because a component can take the keyboard focus only once it is showing.
    guideOverlay->grabKeyboardFocus();
}

void KestreluneAudioProcessorEditor::showParameterAutomationHelp()
{
    // Uses the same card as the MPE guide, so opening this help replaces a guide that is already
    // open.
    showMpeGuide ("Parameter Automation", automationGuideText);
}

void KestreluneAudioProcessorEditor::closeGuideOverlay()
{
    // Does nothing when no guide is open. The reset comes last, as the two calls before it still
    // need the pointer.
    if (guideOverlay != nullptr)
    {
        pluginWindowCover.closed (guideOverlay.get());
        removeChildComponent (guideOverlay.get());
        guideOverlay.reset();
    }
}
