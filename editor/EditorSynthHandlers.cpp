#include "editor/PluginEditor.h"

#include "editor/ButtonPalette.h"
#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "engine/Processor.h"
#include "hosting/MpeRecordingDialog.h"
#include "hosting/RoutingDialog.h"
#include "sound/AudioExportWindow.h"
#include "hosting/SoundEngines.h"

#include <numeric>

namespace
{
using SafeEditor = juce::Component::SafePointer<KestreluneAudioProcessorEditor>;

const juce::String automationGuideText (
    "Select a slot from the Param dropdown (e.g. Param 1),Click Learn -- it will glow green,"
    "Tweak the knob/slider you want bound on the synth,Click Learn again to finish,"
    "The parameter is now automatable from your DAW!,Use the X button to remove a mapping");

// The card of the editor's guide overlay: a heading, numbered steps (the guide text split at
// commas) and an OK button over a darkened editor. Any close (glyph, OK, a click outside the
// card, Escape or Return) calls onClose; the editor then removes and deletes it.
class GuideCard : public juce::Component
{
public:
    GuideCard (juce::String name, const juce::String& text) : synthName (std::move (name))
    {
        setWantsKeyboardFocus (true);

        for (const auto& item : juce::StringArray::fromTokens (text, ",", {}))
            if (item.trim().isNotEmpty())
                steps.add (item.trim());

        if (steps.isEmpty())
            steps.add (text);

        // The steps never change, so each is laid out once for measuring and drawing.
        for (const auto& step : steps)
        {
            stepLayouts.push_back (layoutStep (step));
            stepHeights.push_back (juce::jmax (stepLayouts.back().getHeight() + 4.0f, 24.0f) + 20.0f);
        }
    }

    std::function<void()> onClose;

    void paint (juce::Graphics& g) override
    {
        const auto& theme = ThemeManager::getInstance();
        const auto accent = theme.getAccentColour();
        const auto W = (float) getWidth();
        const auto H = (float) getHeight();

        g.fillAll (juce::Colour (0xcc000000));

        const auto total = std::accumulate (stepHeights.begin(), stepHeights.end(), 0.0f);
        const auto cardHeight = juce::jmax (total + 138.0f, 200.0f);
        const auto x = (W - 540.0f) * 0.5f;
        const auto y = (H - cardHeight) * 0.5f;
        cardArea = { x, y, 540.0f, cardHeight };

        g.setColour (juce::Colour (theme.getCurrentSkin().header).brighter (0.08f));
        g.fillRoundedRectangle (cardArea, 10.0f);
        g.setColour (accent.withAlpha (0.3f));
        g.drawRoundedRectangle (cardArea, 10.0f, 1.5f);

        g.setColour (juce::Colours::white);
        g.setFont (getBoldFont (18.0f));
        g.drawText (synthName, juce::Rectangle<int> ((int) (x + 28.0f), (int) (y + 18.0f), 454, 24),
                    juce::Justification::centredLeft, true);

        closeGlyphArea = { x + 500.0f, y + 14.0f, 26.0f, 26.0f };
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.setFont (getBoldFont (16.0f));
        g.drawText (juce::String::fromUTF8 ("\xe2\x9c\x95"), closeGlyphArea, juce::Justification::centred, false);

        g.setColour (accent);
        g.setFont (getBoldFont (11.0f));
        g.drawText ("MPE SETUP GUIDE", juce::Rectangle<int> ((int) (x + 28.0f), (int) (y + 48.0f), 200, 16),
                    juce::Justification::centredLeft, false);

        auto t = y + 74.0f;

        for (int k = 0; k < steps.size(); ++k)
        {
            const auto h = stepHeights[(size_t) k];
            const juce::Rectangle<float> circle (x + 28.0f, t + 10.0f, 24.0f, 24.0f);
            g.setColour (accent.withAlpha ((juce::uint8) 0x33));
            g.fillEllipse (circle);
            g.setColour (accent);
            g.drawEllipse (circle, 1.0f);
            g.setFont (getBoldFont (12.0f));
            g.drawText (juce::String (k + 1), juce::Rectangle<int> ((int) circle.getX(), (int) circle.getY(), 24, 24),
                        juce::Justification::centred, false);

            stepLayouts[(size_t) k].draw (g, { x + 64.0f, t + 10.0f, 448.0f, h - 20.0f });

            if (k < steps.size() - 1)
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
                g.fillRect (juce::Rectangle<float> (x + 64.0f, (float) (int) (t + h - 1.0f), 448.0f, 1.0f));
            }

            t += h;
        }

        const auto b = t + 8.0f;
        okButtonArea = { x + 220.0f, b, 100.0f, 30.0f };
        const auto palette = makeGreenButtonPalette();
        const juce::Rectangle<float> face (x + 220.0f, b, 100.0f, 27.0f);
        g.setColour (palette.bevelEdge);
        g.fillRoundedRectangle (x + 220.0f, b + 27.0f, 100.0f, 3.0f, 4.0f);
        g.setGradientFill (juce::ColourGradient (palette.faceTop, 0.0f, b, palette.faceBottom, 0.0f, b + 27.0f, false));
        g.fillRoundedRectangle (face, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.drawLine (x + 223.0f, b + 1.0f, x + 317.0f, b + 1.0f, 1.0f);
        g.setColour (palette.outline);
        g.drawRoundedRectangle (face, 4.0f, 0.8f);
        g.setColour (juce::Colours::white);
        g.setFont (getBoldFont (13.0f));
        g.drawText ("OK", face, juce::Justification::centred, false);
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        const auto p = event.getPosition().toFloat();

        if (closeGlyphArea.contains (p) || okButtonArea.contains (p) || ! cardArea.contains (p))
            close();
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        const auto plain = ! (key.getModifiers().isShiftDown() || key.getModifiers().isCtrlDown()
                              || key.getModifiers().isAltDown());

        if (plain && (key.getKeyCode() == juce::KeyPress::escapeKey || key.getKeyCode() == juce::KeyPress::returnKey))
        {
            close();
            return true;
        }

        return false;
    }

    juce::String synthName;
    juce::StringArray steps;
    juce::Rectangle<float> cardArea, closeGlyphArea, okButtonArea;

private:
    std::vector<juce::TextLayout> stepLayouts;
    std::vector<float> stepHeights;

    // The owner deletes the card from inside onClose, so the callback runs from a copy.
    void close()
    {
        if (auto callback = onClose)
            callback();
    }

    static juce::TextLayout layoutStep (const juce::String& step)
    {
        juce::AttributedString text;
        text.append (step.trim(), getRegularFont (15.0f), juce::Colours::white.withAlpha ((juce::uint8) 230));
        text.setJustification (juce::Justification::left);
        text.setWordWrap (juce::AttributedString::byWord);

        juce::TextLayout layout;
        layout.createLayout (text, 448.0f);
        return layout;
    }
};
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
        soundEngines (processor).referenceAudio.cancelAnalysis();
        soundEngines (processor).referenceAudio.clear();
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
    hostedPluginSeen = soundEngines (processor).pluginHost.isPluginLoaded();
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
            paramStrip.setMidiOutputEnabled (processor.midiOutputEnabled.load());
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

    auto card = std::make_unique<GuideCard> (synthName, guideText);
    card->onClose = [this] { closeGuideOverlay(); };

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
