#include "hosting/SynthMenus.h"

#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "engine/Processor.h"
#include "hosting/HostedPluginEditor.h"
#include "hosting/ParamMappingStrip.h"
#include "sound/BuiltInSamplerPanel.h"
#include "sound/BuiltInSynthPanel.h"
#include "tests/support/MessagePump.h"
#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text);
    return texts;
}

const juce::String tick = juce::String::charToString ((juce::juce_wchar) 0x2713) + " ";

class SynthMenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        strip.setProcessor (&processor);
        browser.setBounds (6, 88, 800, 500);
        synthPanel.setBounds (1, 1, 10, 10);
        samplerPanel.setBounds (2, 2, 10, 10);
        views.setActiveTab = [this] (int tab) { tabs.add (tab); };
        views.setTabText = [this] (const juce::String& t) { tabText = t; };
    }

    void TearDown() override { strip.setProcessor (nullptr); }

    KestreluneAudioProcessor processor;
    HostedPluginEditor browser;
    BuiltInSynthPanel synthPanel;
    BuiltInSamplerPanel samplerPanel;
    ParamMappingStrip strip;
    SynthViews views { processor, browser, synthPanel, samplerPanel, strip };
    juce::Array<int> tabs;
    juce::String tabText;
};

TEST_F (SynthMenusTest, SynthMenuTicksTheSoundingEngine)
{
    struct Case { const char* what; bool builtIn, sampler; juce::StringArray expected; };
    const Case cases[] = {
        { "built-in synth", true, false, { tick + "Kestrelune Synth (WIP)", "Kestrelune Sampler (WIP)", "Browse for VST3..." } },
        { "sampler", true, true, { "Kestrelune Synth (WIP)", tick + "Kestrelune Sampler (WIP)", "Browse for VST3..." } },
        { "silent", false, false, { "Kestrelune Synth (WIP)", "Kestrelune Sampler (WIP)", "Browse for VST3..." } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.builtInActive.store (c.builtIn);
        processor.samplerSelected.store (c.sampler);
        EXPECT_EQ (itemTexts (buildSynthMenu (processor)), c.expected);
    }
}

TEST_F (SynthMenusTest, ChoosingTheBuiltInSynthMapsItsControls)
{
    processor.builtInActive.store (false);
    processor.samplerSelected.store (true);
    processor.mapParameterSlot (40, 3, "Hosted");

    handleSynthMenuResult (views, SynthMenuIds::builtInSynth);

    EXPECT_TRUE (processor.builtInActive.load());
    EXPECT_FALSE (processor.samplerSelected.load());
    EXPECT_FALSE (processor.getParameterSlot (40)->isMapped());
    EXPECT_EQ (processor.getParameterSlot (0)->getHostedParameterName(), juce::String ("Cutoff"));
    EXPECT_EQ (strip.paramBox.getItemText (0), juce::String ("Cutoff"));
    EXPECT_FALSE (samplerPanel.isVisible());
    EXPECT_EQ (tabs, juce::Array<int> ({ 1 }));
}

TEST_F (SynthMenusTest, ChoosingTheSamplerShowsItsPanelAndKeepsMappings)
{
    processor.mapParameterSlot (40, 3, "Hosted");

    handleSynthMenuResult (views, SynthMenuIds::sampler);

    EXPECT_TRUE (processor.builtInActive.load());
    EXPECT_TRUE (processor.samplerSelected.load());
    EXPECT_TRUE (processor.getParameterSlot (40)->isMapped());
    EXPECT_TRUE (samplerPanel.isVisible());
    EXPECT_EQ (samplerPanel.getBounds(), browser.getBounds());
    EXPECT_FALSE (browser.isVisible());
    EXPECT_TRUE (strip.isVisible());
    EXPECT_EQ (tabText, juce::String ("Piano Roll"));
}

TEST_F (SynthMenusTest, DismissedAndUnknownIdsDoNothing)
{
    for (int id : { 0, 7, 99 })
        handleSynthMenuResult (views, id);

    EXPECT_TRUE (processor.builtInActive.load());
    EXPECT_TRUE (tabs.isEmpty());
    EXPECT_TRUE (tabText.isEmpty());
}

TEST_F (SynthMenusTest, BrowserEntryAndPanelTabsSwitchEngines)
{
    processor.builtInActive.store (false);
    useBuiltInSynthFromBrowser (views);

    EXPECT_TRUE (processor.builtInActive.load());
    EXPECT_TRUE (synthPanel.isVisible());
    EXPECT_EQ (synthPanel.getBounds(), browser.getBounds());
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (strip.synthName, juce::String ("Kestrelune Synth"));
    EXPECT_TRUE (tabs.isEmpty()); // the active tab stays

    switchToSampler (views);
    EXPECT_TRUE (processor.samplerSelected.load());
    EXPECT_FALSE (synthPanel.isVisible());
    EXPECT_TRUE (samplerPanel.isVisible());
    EXPECT_EQ (strip.synthName, juce::String ("Kestrelune Sampler"));

    switchToBuiltInSynth (views);
    EXPECT_FALSE (processor.samplerSelected.load());
    EXPECT_TRUE (synthPanel.isVisible());
    EXPECT_FALSE (samplerPanel.isVisible());

    closeBuiltInSynthPanel (views);
    EXPECT_FALSE (synthPanel.isVisible());
    EXPECT_TRUE (browser.isVisible());
    EXPECT_TRUE (processor.builtInActive.load());
}

TEST_F (SynthMenusTest, SwitchSynthClearsEverySource)
{
    strip.setSynthInfo ("Kestrelune Synth", "ready", 0);
    synthPanel.setVisible (true);

    clearSynthChoice (views);

    EXPECT_FALSE (processor.builtInActive.load());
    EXPECT_FALSE (processor.samplerSelected.load());
    EXPECT_FALSE (synthPanel.isVisible());
    EXPECT_TRUE (browser.isVisible());
    EXPECT_TRUE (strip.synthName.isEmpty());
    EXPECT_EQ (tabText, juce::String ("Synth"));
}

TEST_F (SynthMenusTest, UnloadReturnsToThePianoRoll)
{
    unloadHostedSynth (views);
    EXPECT_EQ (tabs, juce::Array<int> ({ 0 }));
    EXPECT_EQ (tabText, juce::String ("Synth"));
}

TEST_F (SynthMenusTest, FailedLoadIsPostedNotDeliveredInline)
{
    juce::TemporaryFile notAPlugin (".vst3");
    ASSERT_TRUE (notAPlugin.getFile().replaceWithText ("not a plug-in"));

    int results = 0;
    bool lastOk = true;
    requestHostedPluginLoad (processor, notAPlugin.getFile().getFullPathName(),
                             [&] (bool ok, const juce::String&) { ++results; lastOk = ok; });
    EXPECT_EQ (results, 0);

    pumpMessages (200);
    EXPECT_EQ (results, 1);
    EXPECT_FALSE (lastOk);
    EXPECT_FALSE (soundEngines (processor).pluginHost.isPluginLoaded());
}

TEST (SynthMenusPure, EditorGrowsToHoldThePluginEditor)
{
    struct Case { int w, h, cw, ch; int ew, eh, mw, mh; bool changed; };
    const Case cases[] = {
        { 1200, 760, 1000, 700, 1200, 792, 2000, 1200, true },
        { 1200, 760, 1900, 1150, 1912, 1242, 2112, 1442, true },
        { 1200, 760, 400, 300, 1200, 760, 2000, 1200, false },
    };

    for (const auto& c : cases)
    {
        const auto g = computeEditorGrowth (c.w, c.h, c.cw, c.ch);
        EXPECT_EQ (g.width, c.ew);
        EXPECT_EQ (g.height, c.eh);
        EXPECT_EQ (g.changed, c.changed);
        if (c.changed)
        {
            EXPECT_EQ (g.maxWidth, c.mw);
            EXPECT_EQ (g.maxHeight, c.mh);
        }
    }
}

TEST (SynthMenusPure, TierFromNotes)
{
    struct Case { const char* notes; int tier; };
    const Case cases[] = {
        { "Basic MIDI only, but MPE ready", 2 },
        { "No MPE", 2 },
        { "Ships with MPE presets", 0 },
        { "Fully MPE compatible out of the box", 0 },
        { "Effect plugin", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (compatTierForNotes (c.notes), c.tier) << c.notes;

    EXPECT_EQ (compatTierForNotes (genericSynthNotes ("Foo")), 3);
}

TEST (ScanPaths, AddAndRemoveCustomFolders)
{
    ShortcutManager shortcuts;
    AppSettings settings (shortcuts);

    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kestrelune_scan_test");
    const auto a = root.getChildFile ("A"), b = root.getChildFile ("B"), c = root.getChildFile ("C");
    for (auto& f : { a, b, c })
        f.createDirectory();

    EXPECT_TRUE (addScanPath (a, settings));
    EXPECT_TRUE (addScanPath (b, settings));
    EXPECT_TRUE (addScanPath (c, settings));
    EXPECT_FALSE (addScanPath (juce::File (a.getFullPathName().toUpperCase()), settings)); // not a folder here, or a duplicate
    EXPECT_FALSE (addScanPath (a, settings));
    EXPECT_FALSE (addScanPath (root.getChildFile ("missing"), settings));
    EXPECT_FALSE (addScanPath (juce::File(), settings));

    EXPECT_TRUE (removeScanPath (1, settings));
    EXPECT_FALSE (removeScanPath (5, settings));
    EXPECT_EQ (settings.customScanPaths, juce::StringArray (a.getFullPathName(), c.getFullPathName()));

    const auto texts = itemTexts (buildScanPathsMenu (settings.customScanPaths));
    EXPECT_EQ (texts[0], juce::String ("VST3 Scan Paths"));
    EXPECT_TRUE (texts.contains ("/usr/lib/vst3  (default)"));
    EXPECT_TRUE (texts.contains (a.getFullPathName()));
    EXPECT_EQ (texts[texts.size() - 1], juce::String ("Add scan path..."));

    root.deleteRecursively();
}
} // namespace
