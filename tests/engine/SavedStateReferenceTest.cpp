/*
 * Checks the XML that the processor saves against two kept references, one compared as a tree and
 * one byte for byte. buildReferenceDocument brings a processor and the shared theme into a known
 * state, savedTree saves that processor and parses the block, and compareTrees walks the result
 * beside the reference file and collects the differences as text. Another test feeds compareTrees
 * small hand-written documents, so the comparison is itself under test. The theme belongs to the
 * whole process, so the tests that build the document declare a ThemeRestorer before doing so.
 */
#include "ui/ThemeManager.h"
#include "engine/NoteXml.h"
#include "NoteXmlText.h"
#include "engine/Processor.h"
#include "NoteFixtures.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/Points.h"
#include "tests/support/ThemeRestorer.h"
#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The saved state is the document format: what is written must keep its names and values, not
// only read back through our own reader.

namespace
{
// The document of data/reference_state.xml.
void buildReferenceDocument (KestreluneAudioProcessor& p)
{
    p.noteStore.addNote (everyFieldNote());
    p.noteStore.addNote (makeNote (48, 4, 1));

    soundEngines (p).pluginHost.rememberRecentPluginPath ("/synths/lead.vst3");
    p.mapParameterSlot (3, 7, "Cutoff");
    // `view` is a local copy. The edits below reach the processor only when setViewState writes it
    // back near the end, so a new view field has to be set before that call.
    auto view = p.getViewState();
    auto* slot = p.getParameterSlot (3);
    // With the callback moved out, setting the value cannot call it. It goes back straight after,
    // so the slot ends up connected as it was.
    auto callback = std::move (slot->onValueChanged); // only the slot's value, nothing driven
    slot->setValueNotifyingHost (0.25f);
    slot->onValueChanged = std::move (callback);

    view.editor.width = 1280;
    view.editor.height = 800;
    // The loop has two owners: its start and count are set on the processor directly, while its
    // end and the manual flag travel with `view`.
    p.loopStartBar = 2.0;
    view.loop.endBeat = 12.5;
    view.loop.endManual = true;
    p.loopCount = 3.0;
    p.midiOutputEnabled = false;
    p.mpePitchBendRange = 24;
    p.triggerNote = 62;

    view.scale.highlight = true;
    view.scale.root = 5;
    view.scale.mode = 2;
    view.scale.lock = true;
    view.viewport.scrollBeat = 3.5f;
    view.viewport.scrollRow = 40.0f;
    view.viewport.zoomX = 2.5f;
    view.viewport.zoomY = 6.0f;
    view.join.length = 0.75;
    view.join.randomize = true;
    view.join.randomMin = 0.05;
    view.join.randomMax = 0.9;
    view.display.noteWidthFactor = 0.35f;
    view.display.pitchPointSize = 12.0f;
    view.display.playheadColour = 0xff60a5fau;
    view.display.playheadOpacity = 0.5f;
    view.display.spaceBarToHost = true;

    auto& synth = soundEngines (p).builtInSynth;
    synth.setWaveform (2);
    synth.setOctave (-1);
    synth.setSemitones (7);
    synth.setUnisonVoices (3);
    synth.setDetune (12.5);
    synth.setLevelDb (-12.0f);
    synth.setAttack (0.01);
    synth.setHold (0.02);
    synth.setDecay (0.3);
    synth.setSustain (0.5);
    synth.setRelease (0.25);
    synth.setFilterEnabled (true);
    synth.setFilterType (2);
    synth.setFilterCutoff (1500.0);
    synth.setFilterResonance (0.25);
    synth.setFilterDrive (0.125);

    view.tools.tool = 3;
    view.grid.triplet = true;
    view.grid.visible = false;
    view.grid.opacity = 0.25f;
    view.display.cleanInterface = true;
    view.display.reveal = true;
    view.viewport.follow = 2;
    view.tools.playStartMarker = 4.5;
    view.tools.expressionLaneHeight = 140;
    view.ramp.depth = 5.0;
    view.ramp.time = 0.5;
    view.ramp.extendMidi = true;
    view.ramp.atEnd = true;
    view.strum.amount = 0.25;
    view.strum.direction = 1;
    view.strum.keepEnds = false;
    view.tools.noteLength = 0.5;
    view.tools.keyboardOctave = 4;

    p.setViewState (view);

    p.savedDesigns = { SavedDesign { "Sunset", 0xffff8800u, 0xff220044u, true },
                       SavedDesign { "Plain", 0xff22c55eu, 0xff16a34au, false } };

    // Unlike the rest, this state is not held by `p`: it is the one ThemeManager of the process,
    // so the change outlives the processor.
    auto& theme = ThemeManager::getInstance();
    const juce::uint32 custom[] { 0xff102030u, 0xff203040u, 0xff304050u, 0xff405060u, 0xff506070u };
    // The bound has to match the five entries of `custom`; a higher one would read past the array.
    for (int role = 0; role < 5; ++role)
        theme.setCustomColour (role, juce::Colour (custom[role]));
    theme.setCurrentSkin (theme.getNumSkins() - 1);
}

// Takes the same way out as a host does, through the binary block, and returns null when that
// block does not hold readable XML.
std::unique_ptr<juce::XmlElement> savedTree (KestreluneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// A value that is a number as a whole, read as one.
bool readNumber (const juce::String& text, double& value)
{
    const auto s = text.trim().toStdString();
    // Without this check empty text would pass as 0: strtod converts nothing and leaves `end` at
    // the start, which is also the end of an empty string.
    if (s.empty())
        return false;
    char* end = nullptr;
    value = std::strtod (s.c_str(), &end);
    // The whole text must be used up: for "12abc" strtod stops after the 2, so it counts as text
    // and not as 12.
    return end == s.c_str() + s.size();
}

// Walks both trees in step and notes every difference: tags, attribute names in their order,
// attribute values (numbers as numbers, other text as text), texts and child counts.
void compareTrees (const juce::XmlElement& expected, const juce::XmlElement& actual, const std::string& path,
                   std::vector<std::string>& differences)
{
    // Text elements have an empty tag name, so they are settled by their trimmed text before tags
    // are compared.
    if (expected.isTextElement() || actual.isTextElement())
    {
        if (expected.getText().trim() != actual.getText().trim())
            differences.push_back (path + ": text \"" + expected.getText().trim().toStdString() + "\" vs \""
                                   + actual.getText().trim().toStdString() + "\"");
        return;
    }

    // Under a different tag the attributes and children have nothing to be matched with, so one
    // entry stands for the whole subtree.
    if (expected.getTagName() != actual.getTagName())
    {
        differences.push_back (path + ": element " + expected.getTagName().toStdString() + " vs "
                               + actual.getTagName().toStdString());
        return;
    }

    // Going to the larger count also reports an attribute that only one side has: past the end the
    // name is empty, so "b" is compared with "" and differs.
    const int attributes = std::max (expected.getNumAttributes(), actual.getNumAttributes());
    for (int i = 0; i < attributes; ++i)
    {
        const auto name = expected.getAttributeName (i);
        const auto actualName = actual.getAttributeName (i);
        if (name != actualName)
        {
            differences.push_back (path + ": attribute " + std::to_string (i) + " is \"" + actualName.toStdString()
                                   + "\", expected \"" + name.toStdString() + "\"");
            // The values would belong to different attributes, so they are not compared. Matching
            // goes by position, so one attribute dropped in the middle is reported again at each
            // later position it shifts.
            continue;
        }

        const auto want = expected.getAttributeValue (i);
        const auto got = actual.getAttributeValue (i);
        double a = 0.0, b = 0.0;
        // Numbers must be exactly equal after parsing, with no tolerance: "0.50" matches "0.5",
        // but "1.000001" does not match "1.0". If either side is not a number, as with "one", the
        // raw texts are compared.
        const bool same = (readNumber (want, a) && readNumber (got, b)) ? a == b : want == got;
        if (! same)
            differences.push_back (path + "@" + name.toStdString() + ": " + want.toStdString() + " vs "
                                   + got.toStdString());
    }

    if (expected.getNumChildElements() != actual.getNumChildElements())
        differences.push_back (path + ": " + std::to_string (expected.getNumChildElements()) + " children vs "
                               + std::to_string (actual.getNumChildElements()));

    // The smaller count keeps both getChildElement calls in range, since their results are
    // dereferenced. The surplus children are covered by the count entry above.
    const int children = std::min (expected.getNumChildElements(), actual.getNumChildElements());
    for (int i = 0; i < children; ++i)
    {
        const auto* child = expected.getChildElement (i);
        // The index counts all children, not just those with the same tag: the second child of R
        // gives "R/C[1]".
        compareTrees (*child, *actual.getChildElement (i),
                      path + "/" + child->getTagName().toStdString() + "[" + std::to_string (i) + "]", differences);
    }
}
} // namespace

TEST (SavedStateReference, TheDocumentIsWrittenAsTheReferenceSays)
{
    ThemeRestorer themeGuard;
    const juce::File referenceFile (juce::String (KESTRELUNE_SOURCE_DIR) + "/tests/engine/data/reference_state.xml");
    // parseXML gives null for an absent or malformed file; the assertion then stops the test and
    // prints the path before `reference` is dereferenced.
    const auto reference = juce::parseXML (referenceFile);
    ASSERT_NE (reference, nullptr) << referenceFile.getFullPathName();

    KestreluneAudioProcessor processor;
    buildReferenceDocument (processor);
    const auto saved = savedTree (processor);
    ASSERT_NE (saved, nullptr);

    std::vector<std::string> differences;
    compareTrees (*reference, *saved, reference->getTagName().toStdString(), differences);

    // All differences go into one message, so a single run shows everything that changed in the
    // format.
    std::string all;
    for (const auto& difference : differences)
        all += difference + "\n";
    EXPECT_TRUE (differences.empty()) << all;
}

// The comparison catches what it exists for: a renamed, dropped or changed attribute and a
// missing element, even where a reader would never notice.
TEST (SavedStateReference, TheComparisonSeesRenamedAndDroppedParts)
{
    const auto reference = juce::parseXML (R"(<R a="1.0" b="x"><C t="0.5"/><C t="2"/></R>)");
    ASSERT_NE (reference, nullptr);

    // Rows that leave `a` alone still write it as "1" where the reference has "1.0". That must
    // count as equal, so only the change named in the row can cause a difference.
    const struct
    {
        const char* name;
        const char* text;
        bool same;
    } cases[] = {
        { "numbers written differently", R"(<R a="1" b="x"><C t="0.50"/><C t="2.0"/></R>)", true },
        { "renamed attribute", R"(<R a="1" c="x"><C t="0.5"/><C t="2"/></R>)", false },
        { "dropped attribute", R"(<R a="1"><C t="0.5"/><C t="2"/></R>)", false },
        { "attributes swapped", R"(<R b="x" a="1"><C t="0.5"/><C t="2"/></R>)", false },
        { "changed number", R"(<R a="1.000001" b="x"><C t="0.5"/><C t="2"/></R>)", false },
        { "text for a number", R"(<R a="one" b="x"><C t="0.5"/><C t="2"/></R>)", false },
        { "dropped element", R"(<R a="1" b="x"><C t="0.5"/></R>)", false },
        { "renamed element", R"(<R a="1" b="x"><C t="0.5"/><D t="2"/></R>)", false },
    };

    for (const auto& c : cases)
    {
        const auto other = juce::parseXML (c.text);
        ASSERT_NE (other, nullptr) << c.name;
        std::vector<std::string> differences;
        compareTrees (*reference, *other, "R", differences);
        EXPECT_EQ (differences.empty(), c.same) << c.name;
    }
}

TEST (SavedStateReference, EveryFieldOfANoteReadsBackEqual)
{
    const auto note = everyFieldNote();

    // Through the note's element as document text.
    EXPECT_TRUE (sameNote (noteFromText (noteText (note)), note));

    // Through a whole saved state, into another processor's store.
    KestreluneAudioProcessor source;
    source.noteStore.addNote (note);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    KestreluneAudioProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());
    const auto restored = target.noteStore.getNotes();
    // An assertion and not an expectation, because restored[0] is read next.
    ASSERT_EQ (restored.size(), 1u);
    EXPECT_TRUE (sameNote (restored[0], note));
}

// The saved form never changes with how it is made: a rich document (every field of a note,
// awkward numbers, text that needs escaping, the whole working context) is written byte for
// byte as the kept copy, again on a second save into the same block, and again after its own
// bytes were loaded into another processor.
TEST (SavedStateReference, ARichDocumentIsSavedByteForByteAsTheKeptCopy)
{
    ThemeRestorer themeGuard;
    KestreluneAudioProcessor processor;
    buildReferenceDocument (processor);
    for (auto& note : variedNotes (60))
        processor.noteStore.addNote (note);
    // This has to follow buildReferenceDocument, which assigns the whole list of designs. The
    // literal is split before the "e" because a hex escape takes every hex digit after it, so
    // "\xa9e" would be read as one escape.
    processor.savedDesigns.push_back (SavedDesign { juce::String::fromUTF8 ("Cr\xc3\xa8me <br\xc3\xbbl\xc3\xa9" "e> & \"tart\" \xf0\x9f\x8e\xb5"),
                                                    0x01020304u, 0xfffefdfcu, true });

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    expectSameAsGolden (goldenFile ("engine/data/reference_state.bin"), block.getData(), block.getSize());

    // A copy is needed because the next save writes into `block` again; content left over from the
    // first save would show up as a difference.
    const auto first = block;
    processor.getStateInformation (block);
    EXPECT_EQ (block, first);

    KestreluneAudioProcessor reloaded;
    reloaded.setStateInformation (first.getData(), (int) first.getSize());
    juce::MemoryBlock again;
    reloaded.getStateInformation (again);
    EXPECT_EQ (again, first);
}
