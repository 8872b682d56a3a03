/*
 * Places stamped chords in a note store and checks the notes, selection and lengths that result.
 * Each test passes settings, a start beat, a row and the pointer's x to placeStampChord, then
 * follows the returned ids back into the store. The first test reuses its settings, default length
 * and selection, so its second placement starts from what the first left.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/StampPlacement.h"

#include "generators/Arpeggiator.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the order of the ids, so comparisons check order as well as pitch. Each id must still be
// in the store, because the lookup is dereferenced directly.
std::vector<int> numbersOf (const NoteStore& store, const std::vector<int>& ids)
{
    std::vector<int> out;
    for (int id : ids)
        out.push_back (store.findNote (id)->noteNumber);
    return out;
}

TEST (StampPlacement, AClickUsesTheRememberedLengthAndADragSetsIt)
{
    NoteStore store;
    EditSelection selection;
    StampPlacementSettings s;
    s.intervals = { 0, 4, 7 };
    s.lengthBeats = 2.0;
    double defaultLength = 1.0;

    // The pointer is only 0.05 beat past the start, which counts as a click: the notes get the 2.0
    // from the settings, not the default of 1.0.
    const auto clicked = placeStampChord (store, handyView(), s, 1.0, 60, xOfBeat (1.05), defaultLength, selection);
    EXPECT_EQ (numbersOf (store, clicked), (std::vector<int> { 60, 64, 67 }));
    for (int id : clicked)
        EXPECT_DOUBLE_EQ (store.findNote (id)->lengthBeats, 2.0);
    EXPECT_EQ (selection.selectedNoteIds.size(), 3u);
    EXPECT_EQ (selection.selectedNoteId, clicked[0]);

    // From 4.0 to 5.55 is 1.55 beats, which ends up as 1.5 and is written to both remembered
    // lengths.
    const auto dragged = placeStampChord (store, handyView(), s, 4.0, 60, xOfBeat (5.55), defaultLength, selection);
    EXPECT_DOUBLE_EQ (store.findNote (dragged[0])->lengthBeats, 1.5);
    EXPECT_DOUBLE_EQ (s.lengthBeats, 1.5);
    EXPECT_DOUBLE_EQ (defaultLength, 1.5);
    // Three notes per chord, yet one undo step per placement.
    EXPECT_EQ (store.undoDepth(), 2u);
}

TEST (StampPlacement, BassSitsAnOctaveUnderTheChord)
{
    NoteStore store;
    EditSelection selection;
    StampPlacementSettings s;
    s.intervals = { 0, 4, 7 };
    s.bass = true;
    double defaultLength = 1.0;
    const auto ids = placeStampChord (store, handyView(), s, 0.0, 60, xOfBeat (2.0), defaultLength, selection);
    // The bass takes the clicked row, 60, and the chord moves up 12; the bass id comes last.
    EXPECT_EQ (numbersOf (store, ids), (std::vector<int> { 72, 76, 79, 60 }));
}

TEST (StampPlacement, ArpeggioWithAHeldBass)
{
    NoteStore store;
    EditSelection selection;
    StampPlacementSettings s;
    s.intervals = { 0, 4, 7 };
    s.bass = true;
    s.arpEnabled = true;
    s.arpRateIndex = 2; // a beat a step
    double defaultLength = 1.0;
    const auto ids = placeStampChord (store, handyView(), s, 0.0, 60, xOfBeat (3.0), defaultLength, selection);

    NoteList source;
    for (int n : { 72, 76, 79 })
    {
        NoteData d;
        d.noteNumber = n;
        d.lengthBeats = 3.0;
        source.push_back (d);
    }
    const auto expected = arpeggiate (source, 1.0, 0, 0.8, 0, 42);
    // One more than the arpeggio's notes: the held bass, found through ids.back() below.
    ASSERT_EQ (ids.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (store.findNote (ids[i])->noteNumber, expected[i].noteNumber);
        EXPECT_DOUBLE_EQ (store.findNote (ids[i])->startBeat, expected[i].startBeat);
    }
    const auto held = store.findNote (ids.back());
    EXPECT_EQ (held->noteNumber, 60);
    EXPECT_DOUBLE_EQ (held->lengthBeats, 3.0);
}
} // namespace
