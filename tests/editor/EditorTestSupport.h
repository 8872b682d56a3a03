#pragma once

#include "settings/AppSettings.h"
#include "editor/PluginEditor.h"
#include "engine/Processor.h"
#include "engine/UpdateCheck.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>


namespace editor_test
{
// The process-wide preferences, pointed at a temporary file for the test and put back after,
// so nothing a test changes reaches the user's settings.json.
class ScopedTestSettings
{
public:
    ScopedTestSettings()
        : settings (AppSettings::getInstance()),
          originalFile (settings.settingsFile),
          showSynthQuickStart (settings.showSynthQuickStart),
          pitchBendRange (settings.pitchBendRange),
          uiScale (settings.uiScale)
    {
        folder.createDirectory();
        settings.settingsFile = folder.getChildFile ("settings.json");
    }

    ~ScopedTestSettings()
    {
        settings.showSynthQuickStart = showSynthQuickStart;
        settings.pitchBendRange = pitchBendRange;
        settings.uiScale = uiScale;
        settings.settingsFile = originalFile;
        folder.deleteRecursively();
    }

    juce::File getFile() const { return settings.settingsFile; }

    AppSettings& settings;

private:
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("kestrelune-editor-test", {}) };
    juce::File originalFile;
    bool showSynthQuickStart;
    int32_t pitchBendRange;
    int32_t uiScale;
};

// A processor with an open editor of the default size (1200 x 750), neither shown on screen.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        getUpdateStatus().updateAvailable.store (false);
        processor = std::make_unique<KestreluneAudioProcessor>();
        openEditor();
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        getUpdateStatus().updateAvailable.store (false);
    }

    void openEditor() { editor = std::make_unique<KestreluneAudioProcessorEditor> (*processor); }
    void closeEditor() { editor.reset(); }

    void tick() { editor->timerCallback(); }

    // Paints the whole window, children included, as a host would show it.
    juce::Image paintEditor()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return image;
    }

    PianoRollEditor& roll() { return editor->pianoRollEditor; }

    ScopedTestSettings testSettings;
    std::unique_ptr<KestreluneAudioProcessor> processor;
    std::unique_ptr<KestreluneAudioProcessorEditor> editor;
};
} // namespace editor_test
