#include "editor/PluginEditor.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "engine/Processor.h"
#include "hosting/MpeRecordingDialog.h"
#include "hosting/browser/MpeGuideDialog.h"
#include "hosting/RoutingDialog.h"
#include "sound/AudioExportWindow.h"


namespace
{
using SafeEditor = juce::Component::SafePointer<KestreluneAudioProcessorEditor>;

const juce::String automationGuideText (
    "Select a slot from the Param dropdown (e.g. Param 1),Click Learn -- it will glow green,"
    "Tweak the knob/slider you want bound on the synth,Click Learn again to finish,"
    "The parameter is now automatable from your DAW!,Use the X button to remove a mapping");

} // namespace

//==============================================================================
// File menu and note-file commands.

void KestreluneAudioProcessorEditor::showFileMenu()
{
    MainMenu::show (fileButton, *this, MainMenu::readState (processor, pianoRollEditor),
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

MainMenu::Actions KestreluneAudioProcessorEditor::makeFileMenuActions()
{
    MainMenu::Actions actions;
    MainMenu::connectFileCommands (actions, fileCommands);

    auto& roll = pianoRollEditor;

    actions.clearScan = [this]
    {
        // A running analysis would otherwise put its spectrogram back when it finishes.
        processor.referenceAudio.cancelAnalysis();
        processor.referenceAudio.clear();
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
        roll.showDesignPanel = true;
        roll.repaint();
    };
    actions.showPreferences = [&roll]
    {
        roll.showPreferencesPanel = true;
        roll.repaint();
    };
    actions.showCameraSettings = [&roll]
    {
        roll.showCameraSettings = true;
        roll.repaint();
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
    const auto result = exportNotesToAudio (processor, pianoRollEditor.getTimelineLengthBeats());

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
    // its save-type slot, afterwards it keeps itself alive through its own callback.
    showAudioExportResultWindow (result, [safe = SafeEditor (this)] (const juce::File& rendered)
    {
        const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

        if (safe != nullptr)
        {
            auto& slot = safe->fileCommands.saveChooser;
            slot = makeSaveAudioChooser ({});
            slot->launchAsync (chooserFlags, [rendered] (const juce::FileChooser& fc) { saveRenderedAudioAs (rendered, fc.getResult()); });
            return;
        }

        std::shared_ptr<juce::FileChooser> chooser (makeSaveAudioChooser ({}));
        chooser->launchAsync (chooserFlags, [chooser, rendered] (const juce::FileChooser& fc)
        {
            saveRenderedAudioAs (rendered, fc.getResult());
        });
    });
}

void KestreluneAudioProcessorEditor::showSynthMenu()
{
    ::showSynthMenu (processor, &synthBrowser.browseButton, [safe = SafeEditor (this)] (int id)
    {
        if (safe == nullptr)
            return;

        auto views = safe->makeSynthViews();
        handleSynthMenuResult (views, id);
    });
}

void KestreluneAudioProcessorEditor::showScanPathsMenu()
{
    ::showScanPathsMenu (&synthBrowser.settingsButton, [] (int id) { handleScanPathsMenuResult (id); });
}

void KestreluneAudioProcessorEditor::loadHostedPluginFile (const juce::String& path)
{
    requestHostedPluginLoad (processor, path, [safe = SafeEditor (this)] (bool ok, const juce::String& error)
    {
        if (safe != nullptr)
            safe->onHostedPluginLoaded (ok, error);
    });
}

void KestreluneAudioProcessorEditor::onHostedPluginLoaded (bool ok, const juce::String& error)
{
    auto views = makeSynthViews();
    ::onHostedPluginLoaded (views, ok, error);

    // The timer need not hand the same plug-in over a second time.
    hostedPluginSeen = processor.pluginHost.isPluginLoaded();
}

void KestreluneAudioProcessorEditor::showRoutingDialog()
{
    // The plug-in's native window would sit on top of the dialog.
    if (synthBrowser.pluginEditor != nullptr)
    {
        synthBrowser.pluginEditorHidden = true;
        synthBrowser.syncPluginEditorVisibility();
    }

    if (routingDialog == nullptr)
    {
        routingDialog = std::make_unique<RoutingDialog> (processor);
        routingDialog->onChange = [this]
        {
            routingDialog->applyToProcessor();
            synthPanel.setMidiOutputEnabled (processor.midiOutputEnabled.load());
        };
        routingDialog->onClose = [this]
        {
            routingDialog->setVisible (false);

            if (guideOverlay == nullptr)
            {
                synthBrowser.pluginEditorHidden = false;
                synthBrowser.syncPluginEditorVisibility();
            }
        };
        addChildComponent (*routingDialog);
    }

    routingDialog->syncFromProcessor();
    routingDialog->setBounds (getLocalBounds());
    routingDialog->setVisible (true);
    routingDialog->toFront (true);
}

void KestreluneAudioProcessorEditor::showMpeRecordingDialog()
{
    ::showMpeRecordingDialog (processor, this);
}

void KestreluneAudioProcessorEditor::showUnloadSynthMenu()
{
    ::showUnloadSynthMenu (processor, &synthTabButton, [safe = SafeEditor (this)] (int result)
    {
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
        if (safe == nullptr || result != 1)
            return;

        auto views = safe->makeSynthViews();
        clearSynthChoice (views);
    });
}

void KestreluneAudioProcessorEditor::showMpeGuide (const juce::String& synthName, const juce::String& guideText)
{
    if (synthBrowser.pluginEditor != nullptr && synthBrowser.pluginEditorAttached)
    {
        synthBrowser.pluginEditor->setVisible (false);
        synthBrowser.pluginEditorHidden = true;
    }

    if (guideOverlay != nullptr)
        removeChildComponent (guideOverlay.get());

    auto card = std::make_unique<MpeGuideDialog> (synthName, guideText);
    card->onClose = [safe = SafeEditor (this)]
    {
        if (safe != nullptr)
            safe->closeGuideOverlay();
    };

    guideOverlay = std::move (card);
    addAndMakeVisible (*guideOverlay);
    guideOverlay->setBounds (0, 0, getWidth(), getHeight());
    guideOverlay->grabKeyboardFocus();
}

void KestreluneAudioProcessorEditor::showParameterAutomationHelp()
{
    showMpeGuide ("Parameter Automation", automationGuideText);
}

void KestreluneAudioProcessorEditor::closeGuideOverlay()
{
    if (guideOverlay != nullptr)
    {
        removeChildComponent (guideOverlay.get());
        guideOverlay.reset();
    }

    if (synthBrowser.pluginEditor != nullptr && synthBrowser.pluginEditorHidden)
    {
        synthBrowser.pluginEditorHidden = false;
        synthBrowser.syncPluginEditorVisibility();
    }
}
