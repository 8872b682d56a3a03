/*
 * Tests how the processor's saved state and the XML of single notes are written, read back and
 * refused. The helpers go through the same binary block a host would pass: saveState writes it,
 * stateTree turns it into a tree that can be edited, and restoreTree packs a tree and loads it.
 * Tests of refused input save the target before and after the attempt and compare the two blocks,
 * so a change to anything that is saved counts as a failure. The NoteXml tests work on the text of
 * one note, and the last test compares the engine's reading of the notes with a reading of the
 * whole tree.
 */
#include <gtest/gtest.h>

#include "ui/ThemeManager.h"
#include "tests/support/ViewStateEdit.h"
#include "engine/ExpressionLfo.h"
#include "engine/NoteSplitting.h"
#include "engine/NoteXml.h"
#include "engine/WaveParts.h"
#include "NoteXmlText.h"
#include "engine/Processor.h"
#include "engine/SavedState.h"
#include "engine/XmlBlockReader.h"
#include "NoteFixtures.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/Points.h"
#include "tests/support/ThemeRestorer.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace
{
// Notes that between them use every part of the note format.
NoteList richNotes()
{
    return { everyFieldNote(), makeNote (48, 4, 1) };
}

juce::MemoryBlock saveState (KestreluneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Parses with the framework's reader, so the tests get a tree they can rename, prune or extend
// before passing it to restoreTree. The result is null when the block cannot be read, which is why
// some callers assert on it.
std::unique_ptr<juce::XmlElement> stateTree (KestreluneAudioProcessor& p)
{
    auto block = saveState (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// The inverse of stateTree: the framework adds the block header, so an edited tree enters through
// setStateInformation like any saved project.
void restoreTree (KestreluneAudioProcessor& p, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    p.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST (SavedState, RoundTripsNotesDesignsAndTheme)
{
    ThemeRestorer themeGuard;
    KestreluneAudioProcessor source;
    for (const auto& n : richNotes())
        source.noteStore.addNote (n);
    source.savedDesigns = { SavedDesign { "Sunset", 0xffff8800u, 0xff220044u, true }, SavedDesign { "Plain", 0xff00ff00u, 0xff000000u, false } };
    source.loopStartBar = 3.0;
    editViewState (source, [] (ViewState& v)
    {
        v.scale.mode = 5;
        v.viewport.zoomY = 7.5f;
        v.tools.keyboardOctave = 5;
    });

    auto& theme = ThemeManager::getInstance();
    // The last skin is the one that shows the custom colours set below, and its index is compared
    // again after the restore.
    const int customIndex = theme.getNumSkins() - 1;
    theme.setCustomColour (ThemeManager::backgroundRole, juce::Colour (0xff102030));
    theme.setCustomColour (ThemeManager::accentRole, juce::Colour (0xffa0b0c0));
    theme.setCurrentSkin (customIndex);
    const auto themeXml = theme.createXml();

    const auto block = saveState (source);
    const auto expected = source.noteStore.getNotes();

    // The theme is shared by the process and not owned by `source` or `target`. Unless it is moved
    // away from the saved state here, the theme checks below would pass even if the restore
    // ignored it.
    theme.setCurrentSkin (0);
    theme.setCustomColour (ThemeManager::backgroundRole, juce::Colour (0xff000000));

    KestreluneAudioProcessor target;
    // This note must be gone afterwards: the comparison with `expected` fails if a restore adds to
    // the store instead of replacing its content.
    target.noteStore.createNote (10, 0, 1);
    target.setStateInformation (block.getData(), (int) block.getSize());

    const auto restored = target.noteStore.getNotes();
    EXPECT_TRUE (sameNotes (expected, restored));
    EXPECT_EQ (target.savedDesigns, source.savedDesigns);
    EXPECT_EQ (target.loopStartBar.load(), 3.0);
    EXPECT_EQ (target.getViewState().scale.mode, 5);
    EXPECT_EQ (target.getViewState().viewport.zoomY, 7.5f);
    EXPECT_EQ (target.getViewState().tools.keyboardOctave, 5);
    EXPECT_TRUE (target.stateRestored.load());
    // With `false` the order of the attributes counts too, not only their names and values.
    EXPECT_TRUE (theme.createXml()->isEquivalentTo (themeXml.get(), false));
    EXPECT_EQ (theme.getCurrentSkinIndex(), customIndex);
}

TEST (SavedState, SavingTwiceGivesIdenticalBytes)
{
    KestreluneAudioProcessor p;
    for (const auto& n : richNotes())
        p.noteStore.addNote (n);
    // A default-constructed design is included, so a design with nothing filled in has to be
    // written the same way twice as well.
    p.savedDesigns = { SavedDesign {} };
    EXPECT_EQ (saveState (p), saveState (p));
}

TEST (SavedState, RestoredIdsAreFreshAndHistoryIsKept)
{
    KestreluneAudioProcessor source;
    source.noteStore.createNote (60, 0, 1);
    const auto block = saveState (source);

    KestreluneAudioProcessor target;
    const int before = target.noteStore.createNote (61, 0, 1);
    target.noteStore.pushUndoSnapshot();
    target.setStateInformation (block.getData(), (int) block.getSize());
    const auto notes = target.noteStore.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    // The restored note gets an id above the one handed out earlier, so an id kept from before the
    // restore cannot end up meaning a restored note.
    EXPECT_GT (notes[0].id, before);
    // The snapshot pushed before the restore has to survive it; loading a state does not empty the
    // undo history.
    EXPECT_TRUE (target.noteStore.canUndo());
}

TEST (SavedState, LegacyRootLoadsAndOtherRootsChangeNothing)
{
    KestreluneAudioProcessor source;
    source.noteStore.createNote (67, 2, 1);
    auto xml = stateTree (source);
    ASSERT_NE (xml, nullptr);

    // The same tree is only renamed between rounds, so the root tag alone decides. Each round uses
    // a new target, so the one note found must come from this load.
    for (const char* tag : { "Zandrelo", "Kestrelune" })
    {
        KestreluneAudioProcessor target;
        xml->setTagName (tag);
        restoreTree (target, *xml);
        const auto notes = target.noteStore.getNotes();
        ASSERT_EQ (notes.size(), 1u) << tag;
        EXPECT_EQ (notes[0].noteNumber, 67);
    }

    // These show that the root tag is matched with its case, and that a tag known inside the
    // document is no substitute for the root.
    for (const char* tag : { "kestrelune", "Other", "Notes" })
    {
        KestreluneAudioProcessor target;
        target.noteStore.createNote (50, 0, 1);
        const auto before = saveState (target);
        xml->setTagName (tag);
        restoreTree (target, *xml);
        EXPECT_EQ (saveState (target), before) << tag;
        EXPECT_FALSE (target.stateRestored.load());
    }
}

TEST (SavedState, DamagedBlocksChangeNothing)
{
    KestreluneAudioProcessor source;
    for (const auto& n : richNotes())
        source.noteStore.addNote (n);
    const auto valid = saveState (source);

    KestreluneAudioProcessor target;
    target.noteStore.createNote (50, 0, 1);
    target.savedDesigns = { SavedDesign { "Mine", 1u, 2u, true } };
    const auto before = saveState (target);

    // Every truncation that loses part of the text (the final zero byte alone carries nothing).
    for (size_t size = 0; size + 1 < valid.getSize(); ++size)
    {
        target.setStateInformation (valid.getData(), (int) size);
        // The same target serves every size, so the test stops at the first failure: once a
        // damaged block had changed it, all later comparisons would fail too.
        ASSERT_EQ (saveState (target), before) << "truncated to " << size;
    }

    target.setStateInformation (nullptr, 0);
    EXPECT_EQ (saveState (target), before);

    // The fixed seed gives the same noise on each run, so a failing round can be repeated by its
    // number.
    std::mt19937 rng (1234);
    for (int round = 0; round < 200; ++round)
    {
        juce::MemoryBlock noise ((size_t) (rng() % 400));
        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) (rng() & 0xff);
        // Half the time a genuine header, so the XML parser sees the noise too.
        if (round % 2 == 0 && noise.getSize() >= 8)
        {
            // The length covers what follows the 8 header bytes, so a block of 100 bytes states
            // 92.
            const uint32_t magic = 0x21324356, length = (uint32_t) noise.getSize() - 8;
            noise.copyFrom (&magic, 0, 4);
            noise.copyFrom (&length, 4, 4);
        }
        target.setStateInformation (noise.getData(), (int) noise.getSize());
        ASSERT_EQ (saveState (target), before) << "round " << round;
    }
}

// Text that is not UTF-8 once made the XML parser read past the end of the block.
TEST (SavedState, BlocksWhoseTextIsNotUtf8ChangeNothing)
{
    KestreluneAudioProcessor source;
    source.noteStore.createNote (67, 2, 1);
    const auto xml = stateTree (source);
    ASSERT_NE (xml, nullptr);
    // Written on a single line, the text has the notes' opening tag at one known place, and the
    // cases below are inserted relative to it.
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine());
    const std::string utf8 = text.toStdString();
    const auto notesAt = utf8.find ("<Notes>");
    ASSERT_NE (notesAt, std::string::npos);

    struct Case { const char* name; std::string bytes; size_t at; };
    // `at` is a byte offset into the undamaged text. Adding 7, the length of "<Notes>", puts the
    // bytes just inside the list, while `notesAt` itself is just before the tag. In the third case
    // the byte that should continue 0xc3 is the "<" of that tag.
    const Case cases[] = {
        { "lead byte of a long sequence at the end", "\xff\xff\xff", utf8.size() },
        { "lead byte inside the notes", std::string (64, '\xff'), notesAt + 7 },
        { "cut-short two-byte sequence", "\xc3", notesAt },
        { "stray continuation byte", "\x80", notesAt },
    };

    for (const auto& c : cases)
    {
        auto damaged = utf8;
        damaged.insert (c.at, c.bytes);

        const auto block = blockOfText (damaged);

        KestreluneAudioProcessor target;
        target.noteStore.createNote (50, 0, 1);
        const auto before = saveState (target);
        target.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (saveState (target), before) << c.name;
        EXPECT_FALSE (target.stateRestored.load()) << c.name;
    }
}

// A processing instruction followed by text inside an element once kept the XML parser looping
// for ever; the leading declaration, which every saved block carries, still loads.
TEST (SavedState, ProcessingInstructionsInsideTheDocumentChangeNothing)
{
    struct Case { const char* text; bool loads; };
    // The accepted rows have one declaration before the root, with or without white space around
    // it. The refused ones have an instruction inside an element, or a second one between the
    // declaration and the root.
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Kestrelune><Notes><Note nn=\"40\"/></Notes></Kestrelune>", true },
        { "  <?xml version=\"1.0\"?>\n<Kestrelune><Notes><Note nn=\"40\"/></Notes></Kestrelune>", true },
        { "<Kestrelune><Notes><?pi?>text<Note nn=\"40\"/></Notes></Kestrelune>", false },
        { "<?xml version=\"1.0\"?><Kestrelune><Notes><Note nn=\"40\"><?xml version=\"1.0\"?>15</Note></Notes>", false },
        { "<?xml version=\"1.0\"?><?style x?><Kestrelune><Notes><Note nn=\"40\"/></Notes></Kestrelune>", false },
    };

    for (const auto& c : cases)
    {
        KestreluneAudioProcessor target;
        target.noteStore.createNote (50, 0, 1);
        const auto before = saveState (target);
        const auto block = blockOfText (c.text);
        target.setStateInformation (block.getData(), (int) block.getSize());

        if (c.loads)
        {
            const auto notes = target.noteStore.getNotes();
            // The target started with note 50, so a single note numbered 40 shows both that the
            // document was read and that the old content was replaced.
            ASSERT_EQ (notes.size(), 1u) << c.text;
            EXPECT_EQ (notes[0].noteNumber, 40) << c.text;
        }
        else
        {
            EXPECT_EQ (saveState (target), before) << c.text;
            EXPECT_FALSE (target.stateRestored.load()) << c.text;
        }
    }
}

// The framework's XML parser, and the destructor of the tree it builds, recurse once per level:
// a document of many thousand nested elements overflowed the stack of the thread reading it,
// and hosts load projects on threads with as little as 1 MB of stack.
TEST (SavedState, DeeplyNestedBlocksAreRefusedOnASmallStack)
{
    // The root counts as level 1, so both loops start there and add depth - 1 elements: a depth of
    // 3 gives two nested "Notes" inside the root.
    const auto blockNestedTo = [] (int depth)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Kestrelune>";
        for (int level = 1; level < depth; ++level)
            text += "<Notes>";
        for (int level = 1; level < depth; ++level)
            text += "</Notes>";
        return blockOfText (text + "</Kestrelune>");
    };

    struct Case { const char* name; int depth; bool loads; };
    // The last two rows pin the limit from both sides: a depth equal to maxNestingDepth still
    // loads and one more is refused. They follow the constant if it is changed.
    const Case cases[] = {
        { "30000 levels", 30000, false },
        { "6000 levels", 6000, false },
        { "one past the bound", SavedState::maxNestingDepth + 1, false },
        { "at the bound", SavedState::maxNestingDepth, true },
    };

    // Runs one function on a thread whose requested stack is 1 << 20 = 1048576 bytes. The function
    // is a member, so it lives as long as the thread object does.
    struct SmallStackThread : juce::Thread
    {
        explicit SmallStackThread (std::function<void()> b) : juce::Thread ("1 MB stack", 1u << 20), body (std::move (b)) {}
        void run() override { body(); }
        std::function<void()> body;
    };

    for (const auto& c : cases)
    {
        const auto block = blockNestedTo (c.depth);
        // Stays empty unless the thread gets through the parse, so a body that did not finish is
        // told apart from a block that was refused.
        std::optional<bool> parsed;
        // The parsed state is a temporary that is destroyed at the end of this statement, so
        // taking the result apart has to fit on the small stack as well as building it.
        SmallStackThread reader ([&] { parsed = SavedState::parseStateBlock (block.getData(), block.getSize()) != nullptr; });
        ASSERT_TRUE (reader.startThread());
        // The wait, at most one minute, is needed before `parsed` is read: the thread writes it,
        // and reads `block`, through references to these locals.
        ASSERT_TRUE (reader.waitForThreadToExit (60000));
        ASSERT_TRUE (parsed.has_value()) << c.name;
        EXPECT_EQ (*parsed, c.loads) << c.name;
    }

    // Through the processor: nothing changes.
    KestreluneAudioProcessor target;
    target.noteStore.createNote (50, 0, 1);
    const auto before = saveState (target);
    const auto deep = blockNestedTo (30000);
    target.setStateInformation (deep.getData(), (int) deep.getSize());
    EXPECT_EQ (saveState (target), before);
    EXPECT_FALSE (target.stateRestored.load());
}

TEST (SavedState, ReadsValuesByTheDocumentRules)
{
    KestreluneAudioProcessor source;
    source.noteStore.createNote (60, 0, 1);
    auto xml = stateTree (source);
    auto* note = xml->getChildByName ("Notes")->getChildElement (0);

    struct Case
    {
        const char* attribute;
        const char* text;
        std::function<bool (const NoteData&)> check;
    };
    // A number is taken from the front of the text, so "12abc" gives 12, and is then brought into
    // range: -5 becomes 0, and a value too large for an int becomes 127 instead of wrapping. A
    // length that is not a number falls back to 1. The colour rows show that colA decides: colB
    // alone sets no custom colour, while colA alone sets one and leaves colourB at its default.
    const std::vector<Case> noteCases {
        { "nn", "12abc", [] (const NoteData& n) { return n.noteNumber == 12; } },
        { "nn", "-5", [] (const NoteData& n) { return n.noteNumber == 0; } },
        { "nn", "99999999999", [] (const NoteData& n) { return n.noteNumber == 127; } },
        { "vel", "0", [] (const NoteData& n) { return n.velocity == 1; } },
        { "len", "nan", [] (const NoteData& n) { return n.lengthBeats == 1.0; } },
        { "len", "-3", [] (const NoteData& n) { return n.lengthBeats > 0.0; } },
        { "ghosted", " yes", [] (const NoteData& n) { return n.ghosted; } },
        { "ghosted", "2", [] (const NoteData& n) { return ! n.ghosted; } },
        { "ghosted", "no", [] (const NoteData& n) { return ! n.ghosted; } },
        { "colB", "-1", [] (const NoteData& n) { return ! n.customColour; } },
        { "colA", "-1", [] (const NoteData& n) { return n.customColour && n.colourA == 0xffffffffu && n.colourB == 0xff16a34au; } },
    };
    for (const auto& c : noteCases)
    {
        // Each case edits its own deep copy, so one case's attribute cannot leak into the next.
        auto copy = std::make_unique<juce::XmlElement> (*xml);
        auto* n = copy->getChildByName ("Notes")->getChildElement (0);
        // Both colours are taken out of every copy, so the colB row really runs without a colA and
        // the colA row without a colB.
        n->removeAttribute ("colA");
        n->removeAttribute ("colB");
        n->setAttribute (c.attribute, c.text);
        KestreluneAudioProcessor target;
        restoreTree (target, *copy);
        const auto notes = target.noteStore.getNotes();
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_TRUE (c.check (notes[0])) << c.attribute << "=" << c.text;
    }
    juce::ignoreUnused (note);

    struct RootCase
    {
        const char* attribute;
        const char* text;
        std::function<bool (const KestreluneAudioProcessor&)> check;
    };
    // Where a row checks a range and not one value, it leaves open how bad input is brought in:
    // scaleMode 99 may become the nearest valid mode or a default, as long as it ends up from 0 to
    // 11. An unsupported playbackMode of 1, by contrast, has to read as 0.
    const std::vector<RootCase> rootCases {
        { "playbackMode", "1", [] (const KestreluneAudioProcessor& p) { return p.playbackMode.load() == 0; } },
        { "scaleMode", "99", [] (const KestreluneAudioProcessor& p) { const auto v = p.getViewState(); return v.scale.mode >= 0 && v.scale.mode < 12; } },
        { "scaleRoot", "-4", [] (const KestreluneAudioProcessor& p) { const auto v = p.getViewState(); return v.scale.root >= 0 && v.scale.root < 12; } },
        { "uiTool", "40", [] (const KestreluneAudioProcessor& p) { const auto v = p.getViewState(); return v.tools.tool >= 0 && v.tools.tool <= 7; } },
        { "uiFollow", "-2", [] (const KestreluneAudioProcessor& p) { const auto v = p.getViewState(); return v.viewport.follow >= 0 && v.viewport.follow <= 3; } },
        { "mpePitchBendRange", "0", [] (const KestreluneAudioProcessor& p) { return p.mpePitchBendRange.load() >= 1; } },
        { "triggerNote", "300", [] (const KestreluneAudioProcessor& p) { return p.triggerNote.load() <= 127; } },
        { "viewZoomX", "0", [] (const KestreluneAudioProcessor& p) { return p.getViewState().viewport.zoomX > 0.0f; } },
        { "outputEnabled", "false", [] (const KestreluneAudioProcessor& p) { return ! p.outputEnabled.load(); } },
    };
    for (const auto& c : rootCases)
    {
        auto copy = std::make_unique<juce::XmlElement> (*xml);
        copy->setAttribute (c.attribute, c.text);
        KestreluneAudioProcessor target;
        restoreTree (target, *copy);
        EXPECT_TRUE (c.check (target)) << c.attribute << "=" << c.text;
    }
}

TEST (SavedState, MissingPartsKeepOrDefaultAsTheFormatSays)
{
    KestreluneAudioProcessor source;
    auto xml = stateTree (source);
    // With these gone the document says nothing about the editor size or the parameter slots; the
    // checks below show that the two gaps are treated differently.
    xml->removeAttribute ("editorW");
    xml->removeAttribute ("editorH");
    xml->deleteAllChildElementsWithTagName ("ParamMappings");

    KestreluneAudioProcessor target;
    // The target gets a design and a mapped slot of its own first, so that their survival can be
    // seen after the load.
    target.savedDesigns = { SavedDesign { "Kept", 1u, 2u, false } };
    target.mapParameterSlot (3, 7, "Cutoff");
    // Guards the check after the restore: the width starts at 1200, so the 1000 found later must
    // have been set by the load and not simply left alone.
    EXPECT_EQ (target.getViewState().editor.width, 1200);
    restoreTree (target, *xml);

    // A missing editor size does not keep the current one but goes to 1000 by 650, whereas the
    // designs and slot mappings checked next stay as the target had them.
    EXPECT_EQ (target.getViewState().editor.width, 1000);
    EXPECT_EQ (target.getViewState().editor.height, 650);
    ASSERT_EQ (target.savedDesigns.size(), 1u);
    EXPECT_EQ (target.savedDesigns[0].name, "Kept");
    ASSERT_NE (target.getParameterSlot (3), nullptr);
    EXPECT_TRUE (target.getParameterSlot (3)->isMapped());
}

TEST (SavedState, SlotsOutsideTheRangeAreSkipped)
{
    KestreluneAudioProcessor source;
    source.mapParameterSlot (2, 5, "Resonance");
    auto xml = stateTree (source);
    auto* mappings = xml->getChildByName ("ParamMappings");
    ASSERT_NE (mappings, nullptr);
    // Only the one mapped slot is in the list, so the elements added below are the only other
    // entries the reader meets.
    ASSERT_EQ (mappings->getNumChildElements(), 1);
    // The first two pairs have an index outside the slots on either side; the third has a valid
    // index but a negative hosted parameter. They follow the good entry for slot 2, which must
    // still load.
    for (auto [index, hosted] : { std::pair { 128, 1 }, std::pair { -1, 1 }, std::pair { 4, -1 } })
    {
        auto* e = mappings->createNewChildElement ("Slot");
        e->setAttribute ("index", index);
        e->setAttribute ("hostedParam", hosted);
    }

    KestreluneAudioProcessor target;
    restoreTree (target, *xml);
    EXPECT_TRUE (target.getParameterSlot (2)->isMapped());
    EXPECT_EQ (target.getParameterSlot (2)->getHostedParameterName(), "Resonance");
    // Slot 4 exists, so this shows that the entry with hosted parameter -1 was passed over and did
    // not count as a mapping.
    EXPECT_FALSE (target.getParameterSlot (4)->isMapped());
}

TEST (SavedState, UndoGuardMovesOnEveryRestore)
{
    KestreluneAudioProcessor source;
    const auto block = saveState (source);
    KestreluneAudioProcessor target;
    ASSERT_NE (target.undoGuardParameter, nullptr);
    target.setStateInformation (block.getData(), (int) block.getSize());
    // The value swings around 0.5, to 0.51 on the first restore and to 0.49 on the second. Loading
    // the same block twice therefore still changes the parameter, which a fixed value would not
    // do. The small tolerance allows for float rounding.
    EXPECT_NEAR (target.undoGuardParameter->get(), 0.51f, 1e-6);
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_NEAR (target.undoGuardParameter->get(), 0.49f, 1e-6);
}

TEST (NoteXml, ExpressionHandlesRoundTripAndOldFilesStillLoad)
{
    // Handles, and whether they were broken apart, come back on every expression curve.
    NoteData n;
    // The lists mix points with and without handles and with and without the broken flag, and each
    // list goes through its own element, so a fault in one kind of curve shows separately.
    n.pressurePoints = { pt (0, 0.1, 0, 0, 0.3, 0.2, true), pt (1, 0.9, -0.2, -0.1) };
    n.slidePoints = { pt (0, 0.5), pt (0.5, 0.7, -0.1, 0.05, 0.1, -0.05, true), pt (1, 0.2) };
    n.panPoints = { pt (0.25, 0.4, -0.05, 0, 0.2, 0.1, true) };
    const auto back = noteFromText (noteText (n));
    EXPECT_TRUE (samePoints (back.pressurePoints, n.pressurePoints));
    EXPECT_TRUE (samePoints (back.slidePoints, n.slidePoints));
    EXPECT_TRUE (samePoints (back.panPoints, n.panPoints));

    // A file without handle attributes reads straight points, as before.
    const auto oldNote = noteFromText ("<Note nn=\"60\"><PressP t=\"0\" v=\"0.25\"/><PressP t=\"1\" v=\"0.75\"/></Note>");
    ASSERT_EQ (oldNote.pressurePoints.size(), 2u);
    EXPECT_FALSE (oldNote.pressurePoints[0].hasHandles());
    EXPECT_EQ (oldNote.pressurePoints[1].value, 0.75);
}

TEST (NoteXml, PointFormsWriteOnlyWhatTheyCarry)
{
    NoteData n;
    n.pitchPoints = { pt (0.5, 1.0) };
    n.chopEnabled = true;
    // Only one part of one handle is nonzero here, so of the four handle values just that one
    // should be written.
    n.chop.velocityPoints = { pt (0.5, 0.5, 0, 0, 0.2, 0) };
    n.pitchPoints.push_back (pt (0.7, 2.0));
    // Read back by the framework's parser, as older builds read it.
    const auto xml = juce::parseXML (noteText (n));
    ASSERT_NE (xml, nullptr);
    auto* pp = xml->getChildByName ("PP");
    ASSERT_NE (pp, nullptr);
    // A plain pitch point carries its time and its pitch and nothing else; handle values of zero
    // are left out.
    EXPECT_EQ (pp->getNumAttributes(), 2);
    auto* cvp = xml->getChildByName ("Chop")->getChildByName ("CVP");
    ASSERT_NE (cvp, nullptr);
    // Time, value and the single nonzero handle part make three; the parts that are zero add no
    // attributes.
    EXPECT_EQ (cvp->getNumAttributes(), 3);
    EXPECT_TRUE (cvp->hasAttribute ("hox"));

    // Pitch points stored out of order come back sorted; other lists keep their order.
    const auto read = noteFromText ("<Note><PP t=\"0.9\" p=\"1\"/><PP t=\"0.1\" p=\"2\"/>"
                                    "<SlideP t=\"0.8\" v=\"0.1\"/><SlideP t=\"0.2\" v=\"0.2\"/></Note>");
    ASSERT_EQ (read.pitchPoints.size(), 2u);
    // The point at 0.9 comes first in the text, but the list starts with 0.1 after reading. The
    // slide points keep 0.8 ahead of 0.2, so code that reads them cannot count on their order.
    EXPECT_EQ (read.pitchPoints[0].time, 0.1);
    EXPECT_EQ (read.slidePoints[0].time, 0.8);
}

// A part's share of its wave beyond its ends is written only where it has one, so a document of
// whole waves is written as before and one without the attributes reads whole waves; a part's
// shares come back bit for bit, and a share that is no usable number reads as none.
// The elements of `xml` with this tag, in their order.
static std::vector<juce::XmlElement*> childrenTagged (const juce::XmlElement& xml, const char* tag)
{
    // The pointers are not owned: they point into `xml` and are good only while that tree is alive
    // and its children are left in place.
    std::vector<juce::XmlElement*> children;
    for (auto* e : xml.getChildWithTagNameIterator (tag))
        children.push_back (e);
    return children;
}

TEST (NoteXml, AWavesShareBeyondAPartIsWrittenOnlyWhereItIsSet)
{
    NoteData n;
    n.pressurePoints = { pt (0, 0.2), pt (0.4, 0.6), pt (1, 0.5) };
    ExprLfoRegion whole;
    whole.t0 = 0.0;
    whole.t1 = 0.4;
    auto part = whole;
    part.t0 = 0.4;
    part.t1 = 1.0;
    // Neither 0.7 / 3 nor 1 / 7 has a short decimal form, so the exact comparisons below fail if
    // the writer rounds: 1 / 7 written with six digits would read back as 0.142857.
    part.waveBefore = 0.7 / 3.0;
    part.waveAfter = 1.0 / 7.0;
    n.exprLfos = { whole, part };
    // Only one side is set on this region, which checks that the two attributes are written
    // independently of each other.
    PitchLfoRegion pitchPart;
    pitchPart.waveBefore = 2.0 / 3.0;
    n.pitchLfos = { pitchPart };

    const auto xml = juce::parseXML (noteText (n));
    ASSERT_NE (xml, nullptr);
    const auto regions = childrenTagged (*xml, "ExprLFO");
    ASSERT_EQ (regions.size(), 2u);
    EXPECT_FALSE (regions[0]->hasAttribute ("wb") || regions[0]->hasAttribute ("wa")) << "a whole wave writes neither";
    EXPECT_TRUE (regions[1]->hasAttribute ("wb") && regions[1]->hasAttribute ("wa"));
    auto* pitchRegion = xml->getChildByName ("LFO");
    ASSERT_NE (pitchRegion, nullptr);
    EXPECT_TRUE (pitchRegion->hasAttribute ("wb"));
    EXPECT_FALSE (pitchRegion->hasAttribute ("wa"));

    const auto back = noteFromText (noteText (n));
    ASSERT_EQ (back.exprLfos.size(), 2u);
    EXPECT_EQ (back.exprLfos[0].waveBefore, 0.0);
    EXPECT_EQ (back.exprLfos[0].waveAfter, 0.0);
    EXPECT_EQ (back.exprLfos[1].waveBefore, part.waveBefore);
    EXPECT_EQ (back.exprLfos[1].waveAfter, part.waveAfter);
    ASSERT_EQ (back.pitchLfos.size(), 1u);
    EXPECT_EQ (back.pitchLfos[0].waveBefore, pitchPart.waveBefore);
    EXPECT_EQ (back.pitchLfos[0].waveAfter, 0.0);

    // The values fail in different ways: not a number, too far below zero, and too large for a
    // double. The last one is only required to come back finite, not to be any particular value.
    const auto damaged = noteFromText ("<Note><ExprLFO type=\"0\" wb=\"nan\" wa=\"-2\"/><LFO wb=\"1e400\"/></Note>");
    ASSERT_EQ (damaged.exprLfos.size(), 1u);
    EXPECT_EQ (damaged.exprLfos[0].waveBefore, 0.0);
    EXPECT_EQ (damaged.exprLfos[0].waveAfter, 0.0);
    ASSERT_EQ (damaged.pitchLfos.size(), 1u);
    EXPECT_TRUE (std::isfinite (damaged.pitchLfos[0].waveBefore));
}

// The curve a part's whole rode, the note its wave was laid on and a wave running backwards are
// written only where a region has them, read back bit for bit, and damaged values read as none.
TEST (NoteXml, WhatAPartKeepsOfItsWholeIsWrittenOnlyWhereItIsSet)
{
    NoteData n;
    n.pressurePoints = { pt (0, 0.2), pt (0.4, 0.6), pt (1, 0.5) };
    ExprLfoRegion whole;
    // Copied while `whole` still has its defaults, so the two regions differ only in what is set
    // from here on.
    auto part = whole;
    part.t0 = 0.4;
    // A share before the part but none after it: that is why waveAtStart is written below as "ws"
    // while "we" must be absent. The pitch region further down is the mirror case, with a share
    // after it and waveAtEnd.
    part.waveBefore = 0.7 / 3.0;
    part.waveBase = { pt (0.0, -1.3, 0.0, 0.0, 0.1, 0.25), pt (0.3, 0.7), pt (1.0, 2.0 / 3.0) };
    part.waveAtStart = -0.3 / 7.0;
    part.waveNoteScale = 7.0 / 3.0;
    part.reversed = true;
    n.exprLfos = { whole, part };
    PitchLfoRegion pitchPart;
    pitchPart.waveAfter = 0.5;
    pitchPart.waveBase = { pt (0.0, 1.0 / 3.0), pt (1.0, -2.5, -0.2, 0.1, 0.0, 0.0) };
    pitchPart.waveAtEnd = 0.7;
    n.pitchLfos = { pitchPart };

    const auto xml = juce::parseXML (noteText (n));
    ASSERT_NE (xml, nullptr);
    const auto regions = childrenTagged (*xml, "ExprLFO");
    ASSERT_EQ (regions.size(), 2u);
    EXPECT_FALSE (regions[0]->hasAttribute ("ns") || regions[0]->hasAttribute ("rv") || regions[0]->getChildByName ("EWB") != nullptr)
        << "a whole wave running forwards writes none of it";
    EXPECT_TRUE (regions[1]->hasAttribute ("ns") && regions[1]->hasAttribute ("rv") && regions[1]->getChildByName ("EWB") != nullptr
                 && regions[1]->hasAttribute ("ws"));
    EXPECT_FALSE (regions[1]->hasAttribute ("we")) << "no wave at an end with no share beyond it";

    const auto back = noteFromText (noteText (n));
    ASSERT_EQ (back.exprLfos.size(), 2u);
    ASSERT_EQ (back.pitchLfos.size(), 1u);
    EXPECT_TRUE (sameNote (back, n)) << "read back as written";

    // A curve or a wave at an end kept by a region that is no part says nothing; a scale that is
    // not a number is none; shares that would leave no wave at all are none.
    const auto damaged = noteFromText ("<Note><ExprLFO type=\"0\" ns=\"nan\" rv=\"x\" ws=\"0.5\"><EWB t=\"0\" p=\"1\"/></ExprLFO>"
                                       "<LFO wa=\"0.5\" ns=\"-4\"><WBP t=\"0\" p=\"1\"/></LFO>"
                                       "<LFO wb=\"-0.6\" wa=\"-0.6\"/></Note>");
    // The first region has neither "wb" nor "wa", so it is no part and its curve and "ws" are
    // dropped. The first LFO has a share, so its curve of one point stays, while its negative
    // scale must come back positive. In the last one two shares of -0.6 together take away 1.2
    // times the part's length, so both read as none.
    ASSERT_EQ (damaged.exprLfos.size(), 1u);
    EXPECT_TRUE (damaged.exprLfos[0].waveBase.empty());
    EXPECT_EQ (damaged.exprLfos[0].waveAtStart, 0.0);
    EXPECT_EQ (damaged.exprLfos[0].waveNoteScale, 1.0);
    EXPECT_FALSE (damaged.exprLfos[0].reversed);
    ASSERT_EQ (damaged.pitchLfos.size(), 2u);
    EXPECT_EQ (damaged.pitchLfos[0].waveBase.size(), 1u);
    EXPECT_GT (damaged.pitchLfos[0].waveNoteScale, 0.0);
    EXPECT_EQ (damaged.pitchLfos[1].waveBefore + damaged.pitchLfos[1].waveAfter, 0.0);
}

// A sliver of a part far along a long wave, cut again: the shares its pieces would take reach past
// what a document keeps, so the cut keeps them within it, and each piece reads back as written.
TEST (NoteXml, APartCutNearTheShareCapReadsBackAsItIsWritten)
{
    NoteData n;
    n.pressurePoints = { pt (0.0, 0.4), pt (0.2, 0.5), pt (0.8, 0.6), pt (1.0, 0.5) };
    n.pressureEdited = true;
    ExprLfoRegion part;
    // The region's ends lie on the pressure points at 0.2 and 0.8, and v0 and v1 repeat the values
    // of those points, 0.5 and 0.6.
    part.t0 = 0.2;
    part.t1 = 0.8;
    part.v0 = 0.5;
    part.v1 = 0.6;
    // A share is measured in lengths of its part, so it grows when the part gets shorter. If the
    // note runs one beat from beat 0, the cut at 0.37 leaves the left piece 0.17 / 0.6 = 0.283 of
    // the part, and its share before would become 0.3 / 0.283 = 1.06 times the cap.
    part.waveBefore = 0.3 * maxWaveShare;
    part.waveAfter = 0.2 * maxWaveShare;
    part.shapePoints = { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.5, 0.0), pt (0.75, -1.0), pt (1.0, 0.0) };
    part.waveBase = { pt (0.0, -1.0), pt (1.0, 1.0) };
    // Generated last, because the points are computed from the region's other fields; a field set
    // after this line would not be reflected in them.
    part.generatedPoints = ExpressionLfo::generateExpressionLfoPoints (part);
    n.exprLfos = { part };

    NoteData left, right;
    ASSERT_TRUE (splitNoteAtBeat (n, 0.37, left, right));
    double largest = 0.0;
    for (const auto* piece : { &left, &right })
    {
        // The cut falls inside the region, so each half must hold exactly one piece of it.
        ASSERT_EQ (piece->exprLfos.size(), 1u);
        const auto& r = piece->exprLfos.front();
        EXPECT_LE (r.waveBefore, maxWaveShare);
        EXPECT_LE (r.waveAfter, maxWaveShare);
        largest = std::max ({ largest, r.waveBefore, r.waveAfter });
        EXPECT_TRUE (sameNote (noteFromText (noteText (*piece)), *piece)) << "read back as written";
    }
    // An exact match, so the test notices if its numbers stop reaching the cap and the limit is no
    // longer exercised.
    EXPECT_EQ (largest, maxWaveShare) << "a share reached the cap";
}

// Reading the notes one element at a time accepts and refuses exactly the blocks that one tree of
// the whole document did, and reads the same notes from them: hand-made note lists (text between
// notes, other tags, nesting, letter case, a second list, damaged tags and references) and
// random edits of a saved document.
TEST (SavedState, NotesReadOneAtATimeAsTheWholeTreeReadsThem)
{
    // Reads one document both ways and reports whether they agree. Refusing counts as agreement
    // when both refuse, so the texts passed in need not be valid.
    const auto compare = [] (const std::string& text) -> ::testing::AssertionResult
    {
        juce::MemoryBlock block;
        // The stated length includes the one byte appended after the text, hence the + 1.
        const uint32_t header[2] { 0x21324356, (uint32_t) text.size() + 1 };
        block.append (header, sizeof (header));
        block.append (text.data(), text.size());
        block.append ("", 1);

        const auto tree = ParsedXmlBlock::parse (block.getData(), block.getSize(), SavedState::maxNestingDepth);
        // The whole-tree reading accepts a block if it parses within the same nesting limit and
        // its root has the current tag. The older root name is not covered here, so the texts have
        // to use the current one.
        const bool ours = tree != nullptr && std::string (tree->root().name()) == SavedState::rootTag;
        const auto state = SavedState::parseStateBlock (block.getData(), block.getSize());
        if ((state != nullptr) != ours)
            return ::testing::AssertionFailure() << (ours ? "refused" : "accepted") << " alone";
        if (state == nullptr)
            return ::testing::AssertionSuccess();

        NoteList expected;
        // Every child is read as a note whatever its tag, and only the one list that `child` finds
        // is used. This is the rule the element-by-element reader has to reproduce.
        if (auto notes = XmlValues::child (tree->root(), "Notes"))
            for (auto e = notes.first_child(); e; e = e.next_sibling())
                expected.push_back (NoteXml::readNoteElement (e));
        return sameNotes (state->notes, expected);
    };

    // Several rows are malformed on purpose, such as the unquoted value and the stray closing tag.
    // They are pasted in unescaped and so affect the whole document around them.
    const std::string notes[] {
        R"(<Note nn="61" start="1"><PP t="0" p="1"/></Note>)",
        R"(  text  <Note nn="62"/> more&amp;text <Note nn="63"/>  )",
        "\n\t <Note nn=\"64\"/>\r\n",
        R"(<Other nn="65"><Deep><Deeper/></Deep><PressP t="0.5" v="0.25"/></Other><note NN="66"/>)",
        R"(<Note nn="67" start="2" start="3"><PP t="1" p="2" p="5"/><pp t="0" p="&#49;"/></Note>)",
        R"(<Note nn="68"></Nope>)",
        R"(<Note nn=69/>)",
        R"(<Note nn="70" <PP/></Note>)",
        R"(<Note nn="71">&#x20;</Note><Note nn='72' start='1.5'/>)",
        "",
    };
    // Each list is tried as the only one, under a tag in other letter case ahead of a proper list,
    // and as a second list after an empty one. This settles which list is read as well as how.
    for (const auto& inside : notes)
    {
        const auto root = std::string (R"(<Kestrelune version="0.9.7.1"><Other/>)");
        EXPECT_TRUE (compare (root + "<Notes>" + inside + "</Notes></Kestrelune>")) << inside;
        EXPECT_TRUE (compare (root + "<NOTES count=\"1\">" + inside + "</NOTES><Notes><Note nn=\"1\"/></Notes></Kestrelune>")) << inside;
        EXPECT_TRUE (compare (root + "<Notes/><Notes>" + inside + "</Notes></Kestrelune>")) << inside;
    }
    EXPECT_TRUE (compare (R"(<Kestrelune version="1"/>)"));
    EXPECT_TRUE (compare (R"(<Kestrelune><Notes><Note nn="60"/></Notes><Theme a="1"/></Kestrelune>)"));

    KestreluneAudioProcessor source;
    for (const auto& n : richNotes())
        source.noteStore.addNote (n);
    for (const auto& n : variedNotes (5))
        source.noteStore.addNote (n);
    const auto saved = saveState (source);
    // Drops the 8 header bytes and the byte that closes the block, so 100 bytes give 91
    // characters; `compare` puts both back around the edited text.
    const std::string text (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);

    std::mt19937 rng (77);
    // Mostly characters that carry meaning in markup, so that an insertion is likely to break or
    // move a tag, a quote or a reference.
    const std::string marks = "<>/\"'= &;x";
    for (int round = 0; round < 600; ++round)
    {
        auto edited = text;
        // The limit is drawn anew on each pass, but it is always from 1 to 3, so there is at least
        // one edit and at most three.
        for (int edit = 0; edit < 1 + (int) (rng() % 3); ++edit)
        {
            // The position runs from the start of the list to the last character: with the list at
            // 40 and a size of 100 it is 40 to 99, so the erase always hits a character. The
            // offset from the unedited text stays right because nothing before it is changed.
            const auto at = text.find ("<Notes>") + rng() % (edited.size() - text.find ("<Notes>"));
            if (rng() % 2 == 0)
                edited.insert (at, 1, marks[rng() % marks.size()]);
            else
                edited.erase (at, 1);
        }
        ASSERT_TRUE (compare (edited)) << "round " << round;
    }
}
