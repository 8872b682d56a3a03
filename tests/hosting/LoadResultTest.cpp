/*
 * Tests what the program does once a plug-in has loaded: it looks up advice for the plug-in's
 * name, silences the built-in sounds, frees the parameter slots and updates the strip and the
 * tabs. The fixture joins real panels and a loaded test instrument into one SynthViews, whose
 * callbacks record tab changes, and the tests call the load handler or the strip directly. The
 * guide dialog is tested alone; it works out its click areas while painting, so it has to be
 * painted before its geometry means anything.
 */
#include "hosting/SynthAdvice.h"
#include "hosting/SoundEngines.h"

#include "engine/Processor.h"
#include "hosting/HostedPluginEditor.h"
#include "hosting/ParamMappingStrip.h"
#include "hosting/SynthMenus.h"
#include "hosting/browser/MpeGuideDialog.h"
#include "sound/BuiltInSamplerPanel.h"
#include "sound/BuiltInSynthPanel.h"
#include "tests/generators/DialogTestSupport.h"
#include "tests/hosting/HostedInstrument.h"

#include <gtest/gtest.h>

namespace
{
using dialogtest::mouseAt;

// The advice a loaded plug-in gets from the catalogue's entries.
TEST (SynthAdvice, NotesLookupTable)
{
    // The names overlap on purpose: several are words of the same plug-in name, some are only its
    // first letters, and one entry has no notes.
    const std::vector<PluginEntry> entries {
        { "foo synth", "/a/foo synth.vst3", 0, "" },
        { "Foo", "/a/Foo.vst3", 0, "Ships with MPE presets" },
        { "Bar", "/a/Bar.vst3", 1, "Bar notes" },
        { "Bar Keys", "/a/Bar Keys.vst3", 1, "Bar Keys notes" },
        { "Keys", "/a/Keys.vst3", 1, "Keys notes" },
        { "Ba", "/a/Ba.vst3", 1, "Ba notes" },
        { "Exact", "/a/Exact.vst3", 2, "Exact notes" },
    };

    // Case is ignored, and names match by whole words. "Foo Synth Pro" passes over "foo synth",
    // which has nothing to say, and takes the notes of the shorter "Foo". Without a match the text
    // is generated from the plug-in's name, even from an empty one.
    const struct
    {
        const char* plugin;
        juce::String notes;
    } cases[] = {
        { "Foo Synth Pro", "Ships with MPE presets" }, // the exact-name entry "foo synth" has no notes
        { "EXACT", "Exact notes" },
        { "Bar Keys Deluxe", "Bar Keys notes" },        // the longest name that is a word of it
        { "Barbarian", genericSynthNotes ("Barbarian") }, // "Bar" and "Ba" are no words of it
        { "Foobar", genericSynthNotes ("Foobar") },
        { "", genericSynthNotes ("") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findAdviceNotes (entries, c.plugin), c.notes) << c.plugin;

    // The tier is read from the wording of the notes alone: MPE presets give 0, generated advice
    // gives 3.
    EXPECT_EQ (compatTierForNotes (findAdviceNotes (entries, "Foo Synth Pro")), 0);
    EXPECT_EQ (compatTierForNotes (findAdviceNotes (entries, "Foobar")), 3);
}

class LoadResultTest : public ::testing::Test
{
protected:
    // The load goes straight through the plug-in host, so tests that want the program's reaction
    // call onHostedPluginLoaded themselves. If the ASSERT fails, the test body is not run.
    void SetUp() override
    {
        strip.setSize (800, 40);
        strip.setProcessor (&processor);
        browser.setBounds (6, 88, 800, 500);
        views.setActiveTab = [this] (int tab) { tabs.add (tab); };
        views.setTabText = [this] (const juce::String& t) { tabText = t; };
        ASSERT_TRUE (hosted_test::loadAndWait (soundEngines (processor).pluginHost, hosted_test::testInstrumentBundle()).success);
    }

    // The order matters: the strip lets go of the processor and the editor is closed while the
    // plug-in still exists, because a plug-in's editor must not outlive it.
    void TearDown() override
    {
        strip.setProcessor (nullptr);
        browser.closePluginEditor();
        soundEngines (processor).pluginHost.unloadPlugin();
    }

    // Members are destroyed in reverse order, so the processor outlives the panels and the views
    // that refer to it. For the same reason views comes after everything it is built from.
    KestreluneAudioProcessor processor;
    HostedPluginEditor browser;
    BuiltInSynthPanel synthPanel;
    BuiltInSamplerPanel samplerPanel;
    ParamMappingStrip strip;
    SynthViews views { processor, browser, synthPanel, samplerPanel, strip };
    juce::Array<int> tabs;
    juce::String tabText;
};

TEST_F (LoadResultTest, SuccessSilencesBuiltInsReleasesSlotsAndAdvises)
{
    // Slots are mapped and the sampler is chosen first, so that the handler has something to undo.
    processor.mapBuiltInSynthParameters();
    processor.samplerSelected = true;
    // The entry's own tier is 1 but its notes speak of MPE presets, which gives tier 0; the button
    // colour below shows which of the two is used.
    soundEngines (processor).getPluginCatalog().setEntries ({ { "Kestrelune Test", "/x/Kestrelune Test.vst3", 1, "Ships with MPE presets" } });

    onHostedPluginLoaded (views, true, {});

    EXPECT_FALSE (processor.builtInActive.load());
    EXPECT_FALSE (processor.samplerSelected.load());
    for (int i = 0; i < KestreluneAudioProcessor::numParameterSlots; ++i)
        ASSERT_FALSE (processor.getParameterSlot (i)->isMapped()) << i;
    // Items count from 0 and their labels from 1. A freed slot shows its plain label again.
    EXPECT_EQ (strip.paramBox.getItemText (0), juce::String ("Param 1"));

    // "Kestrelune Test" is two whole words of the instrument's name; its notes decide the tier.
    EXPECT_EQ (strip.synthName, juce::String (TestInstrument::name));
    EXPECT_EQ (strip.synthNotes, juce::String ("Ships with MPE presets"));
    EXPECT_EQ (dynamic_cast<const ParamMappingStrip::BevelLF&> (strip.guideButton.getLookAndFeel()).palette.border, makeGreenButtonPalette().border);
    // Exactly one tab change, so switching twice would fail as well.
    EXPECT_EQ (tabs, juce::Array<int> ({ 1 }));
    EXPECT_EQ (tabText, juce::String ("Piano Roll"));
}

TEST_F (LoadResultTest, UnknownSynthGetsTheGeneratedAdvice)
{
    // No catalogue entry is set up here, so the advice is generated and the guide button is slate
    // instead of green.
    onHostedPluginLoaded (views, true, {});
    EXPECT_EQ (strip.synthNotes, genericSynthNotes (TestInstrument::name));
    EXPECT_EQ (dynamic_cast<const ParamMappingStrip::BevelLF&> (strip.guideButton.getLookAndFeel()).palette.border, makeSlateButtonPalette().border);
}

// Learn with the hosted instrument: the parameter moved most is bound to the selected slot.
TEST_F (LoadResultTest, LearnFindsTheMovedParameter)
{
    strip.setSynthInfo ("Test", {}, 3);
    auto* transpose = hosted_test::hostedParameter (soundEngines (processor).pluginHost, TestInstrument::transposeIndex);
    auto* level = hosted_test::hostedParameter (soundEngines (processor).pluginHost, TestInstrument::levelIndex);
    ASSERT_NE (transpose, nullptr);

    // Ids in the box start at 1, so id 5 is slot 4 and item 4. The toggle is set silently and
    // onClick is called by hand, which runs the handler exactly once.
    strip.paramBox.setSelectedId (5, juce::dontSendNotification);
    strip.learnButton.setToggleState (true, juce::dontSendNotification);
    strip.learnButton.onClick();
    ASSERT_TRUE (strip.isLearning());

    // Both parameters move, by 0.05 and 0.3. Learning compares the values at its start and end, so
    // the larger move wins even though level changed first.
    level->setValue (level->getValue() + 0.05f);
    transpose->setValue (transpose->getValue() + 0.3f);

    strip.learnButton.setToggleState (false, juce::dontSendNotification);
    strip.learnButton.onClick();

    auto* slot = processor.getParameterSlot (4);
    ASSERT_TRUE (slot->isMapped());
    EXPECT_EQ (slot->hostedParamIndex.load(), TestInstrument::transposeIndex);
    EXPECT_EQ (strip.paramBox.getItemText (4), transpose->getName (128));
    // Renaming the item must not lose the user's selection.
    EXPECT_EQ (strip.paramBox.getSelectedId(), 5);
    EXPECT_EQ (strip.learnButton.getButtonText(), juce::String ("Learn"));

    // Two parameters moved by the same amount: the earlier one in the plug-in's list.
    strip.paramBox.setSelectedId (7, juce::dontSendNotification);
    // The moves go in opposite directions, +0.125 and -0.125, so the tie also shows that their
    // size is compared without the sign.
    strip.startLearning();
    level->setValue (level->getValue() + 0.125f);
    transpose->setValue (transpose->getValue() - 0.125f);
    strip.finishLearning();
    EXPECT_EQ (processor.getParameterSlot (6)->hostedParamIndex.load(), TestInstrument::levelIndex);

    // A move of 0.001 or less is no move.
    strip.paramBox.setSelectedId (9, juce::dontSendNotification);
    strip.startLearning();
    level->setValue (level->getValue() + 0.0005f);
    strip.finishLearning();
    EXPECT_FALSE (processor.getParameterSlot (8)->isMapped());

    strip.clearButton.onClick(); // slot 9 selected: nothing to clear
    // Slot 4 was bound above; clearing it brings back the default label.
    strip.paramBox.setSelectedId (5, juce::dontSendNotification);
    strip.clearButton.onClick();
    EXPECT_EQ (strip.paramBox.getItemText (4), juce::String ("Param 5"));
}

//==============================================================================
TEST (MpeGuideDialog, StepSplittingTable)
{
    // Steps are split at commas and trimmed, and empty ones are dropped, so "a,,b, ,c," gives
    // three. If nothing is left, the text itself becomes the only step, so the list is never empty
    // in these rows.
    const struct
    {
        const char* text;
        juce::StringArray steps;
    } cases[] = {
        { "Menu > MPE Enabled, Menu > MPE Pitch Bend: 48", { "Menu > MPE Enabled", "Menu > MPE Pitch Bend: 48" } },
        { "a,,b, ,c,", { "a", "b", "c" } },
        { ",", { "," } },
        { "", { "" } },
        { "  one step  ", { "one step" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MpeGuideDialog::splitSteps (c.text), c.steps) << c.text;
}

juce::Image paintDialog (MpeGuideDialog& dialog)
{
    // The picture itself is not examined; painting into it is what makes the dialog lay out its
    // areas.
    juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    juce::Graphics g (image);
    dialog.paintEntireComponent (g, false);
    return image;
}

TEST (MpeGuideDialog, CardGeometryAndClicks)
{
    int closes = 0;
    MpeGuideDialog dialog ("Vital", "short");
    dialog.setSize (1000, 600);
    dialog.onClose = [&] { ++closes; };

    // Before the first paint every area is empty: any click closes.
    dialog.mouseDown (mouseAt (dialog, { 500.0f, 300.0f }));
    EXPECT_EQ (closes, 1);

    paintDialog (dialog);
    // The card is 540 by 200 and centred in 1000 by 600: (1000 - 540) / 2 = 230 and (600 - 200) /
    // 2 = 200. The close glyph sits 14 px in from the card's top and right edges, as 770 - 14 - 26
    // = 730.
    EXPECT_EQ (dialog.cardArea, juce::Rectangle<float> (230.0f, 200.0f, 540.0f, 200.0f));
    EXPECT_EQ (dialog.closeGlyphArea, juce::Rectangle<float> (730.0f, 214.0f, 26.0f, 26.0f));

    // Inside the card but on no button, so the count stays at 1. The OK button, the glyph and a
    // point outside the card then add one each.
    dialog.mouseDown (mouseAt (dialog, { 400.0f, 230.0f })); // the heading
    EXPECT_EQ (closes, 1);
    dialog.mouseDown (mouseAt (dialog, dialog.okButtonArea.getCentre()));
    dialog.mouseDown (mouseAt (dialog, dialog.closeGlyphArea.getCentre()));
    dialog.mouseDown (mouseAt (dialog, { 10.0f, 10.0f }));
    EXPECT_EQ (closes, 4);

    // Keys: plain Escape and Return only.
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('a')));
    // The return value tells whether the key was used. The refused keys above closed nothing, so
    // the count goes from 4 to 5 here.
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (closes, 5);

    // Six steps make the card taller than its minimum and leave 26 px under OK.
    MpeGuideDialog tall ("Parameter Automation", "a,b,c,d,e,f");
    tall.setSize (1000, 800);
    paintDialog (tall);
    EXPECT_GT (tall.cardArea.getHeight(), 200.0f);
    EXPECT_FLOAT_EQ (tall.cardArea.getBottom() - tall.okButtonArea.getBottom(), 26.0f);
}
} // namespace
