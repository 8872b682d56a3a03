#pragma once

#include "tests/editor/EditorTestSupport.h"
#include "tests/hosting/CatalogTestSupport.h"
#include "tests/hosting/HostedInstrument.h"

#include "hosting/SoundEngines.h"
#include "settings/AppSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The scan folders as the settings file holds them.
inline juce::StringArray savedScanPaths()
{
    const auto json = juce::JSON::parse (AppSettings::getInstance().settingsFile.loadFileAsString());
    juce::StringArray paths;
    if (auto* list = json.getProperty ("customScanPaths", {}).getArray())
        for (const auto& v : *list)
            paths.add (v.toString());
    return paths;
}

// The program's window whose scan folders are one temporary tree of the test's own; the
// settings' folders come back afterwards.
class WindowOnAScanTree : public editor_test::EditorFixture
{
protected:
    void SetUp() override
    {
        scanPathsBefore = testSettings.settings.customScanPaths;
        testSettings.settings.customScanPaths = juce::StringArray (tree.root.getFullPathName());
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        testSettings.settings.customScanPaths = scanPathsBefore;
    }

    catalog_test::TempTree tree;
    juce::StringArray scanPathsBefore;
};

// The program's window with the test instrument loaded through it and the instrument's own
// editor shown in the synth browser, as after the user picked the instrument.
class WindowWithTheInstrument : public editor_test::EditorFixture
{
protected:
    void SetUp() override
    {
        using namespace hosted_test;
        ASSERT_TRUE (testInstrumentBundle().isDirectory()) << testInstrumentBundle().getFullPathName();
        EditorFixture::SetUp();
        host().getScanPaths = [] { return juce::StringArray (testInstrumentBundle().getParentDirectory().getFullPathName()); };

        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setActiveTab (KestreluneAudioProcessorEditor::Tab::synth);

        editor->loadHostedPluginFile (testInstrumentBundle().getFullPathName());
        ASSERT_TRUE (pumpUntil ([this] { return showsTheEditorOfTheLoadedInstrument(); }));
    }

    PluginHost& host() { return soundEngines (*processor).pluginHost; }
    HostedPluginEditor& browser() { return editor->synthBrowser; }

    // The browser holds an editor, and it is the editor of the instance that is loaded now.
    bool showsTheEditorOfTheLoadedInstrument()
    {
        tick();
        auto* shown = dynamic_cast<juce::AudioProcessorEditor*> (browser().pluginEditor.get());
        return shown != nullptr && host().isPluginLoaded() && shown->getAudioProcessor() == host().getHostedProcessor();
    }
};
