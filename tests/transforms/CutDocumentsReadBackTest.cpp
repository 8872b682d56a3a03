#include "tests/transforms/WavePartGestures.h"

#include "engine/CurveBounds.h"
#include "tests/support/DocumentsPlayAlike.h"

#include <algorithm>
#include <string>

// A document cut with the cut tool where its waves reach what a document keeps reads back as it
// was written: the host's second save equals its first byte for byte, and after the load every
// note plays, and every region laid again plays, what it did before the save.
namespace
{
using namespace entrypoints;
using documentsalike::playsAsBefore;

juce::MemoryBlock hostSave (EntryWorld& w)
{
    juce::MemoryBlock block;
    w.processor.getStateInformation (block);
    return block;
}

void hostLoad (EntryWorld& w, const juce::MemoryBlock& block)
{
    w.processor.setStateInformation (block.getData(), (int) block.getSize());
    drainMessages();
    w.roll->syncNotesFromModel();
}

NoteList notesInTimeOrder (const EntryWorld& w)
{
    auto notes = w.store.getNotes();
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    return notes;
}

// Where two saves part, with some text on each side.
::testing::AssertionResult sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    if (a == b)
        return ::testing::AssertionSuccess();
    const std::string x (static_cast<const char*> (a.getData()), a.getSize()), y (static_cast<const char*> (b.getData()), b.getSize());
    size_t at = 0;
    while (at < x.size() && at < y.size() && x[at] == y[at])
        ++at;
    const size_t from = at > 120 ? at - 120 : 0;
    return ::testing::AssertionFailure() << "the saves differ from byte " << at << ":\n  " << x.substr (from, 240) << "\n  "
                                         << y.substr (from, 240);
}

// The cut tool drawn down through `beat` from `above` semitones over the note's row (pressed on
// the roll) to `below` semitones under it, wherever the note's curve lies between.
void cutDownThrough (EntryWorld& w, const NoteData& note, double beat, int above, int below)
{
    entrypoints::cutDownThrough (w, beat, w.roll->noteToY (note.noteNumber + above), w.roll->noteToY (note.noteNumber - below), altHeld);
}

// The host's save, a load of it and a second save.
void expectReadBackAsWritten (EntryWorld& w)
{
    const auto before = notesInTimeOrder (w);
    const auto first = hostSave (w);
    hostLoad (w, first);
    EXPECT_TRUE (sameBytes (first, hostSave (w))) << "the second save equals the first";
    EXPECT_TRUE (playsAsBefore (before, notesInTimeOrder (w)));
}
} // namespace

// Pitch points at -998 and -997 under an LFO of depth 4: its troughs would lie near -1002.
TEST (CutDocumentsReadBack, AWaveLaidNearTheBoundAndCut)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 12.0, { pt (0.0, -998.0), pt (1.0, -997.0) });
    layLfo (w, id, Curve::pitch, 0, 1, { 4.0 });
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    ASSERT_EQ (whole.pitchLfos.size(), 1u);
    ASSERT_LT (-998.0 - whole.pitchLfos.front().depth, -maxCurveValue) << "the wave reaches past the band";

    cutDownThrough (w, whole, 7.3, 0, 1010);
    ASSERT_EQ (w.store.getNotes().size(), 2u) << "the note was cut";
    expectReadBackAsWritten (w);
}

// A region an older version cut keeps no curve of its whole; with its share before it at the cap,
// the line it carries on along its slope runs to tens of millions of semitones over its stretch.
TEST (CutDocumentsReadBack, ARegionKeepingNoCurveOfItsWholeCutAgain)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pitch, 2.0, 6.0, { pt (0.0, 0.0), pt (0.2, 1.0), pt (0.8, 3.0), pt (1.0, 0.0) });
    layLfo (w, id, Curve::pitch, 1, 2, { 1.5 });
    if (HasFatalFailure())
        return;
    auto older = stored (w, id);
    ASSERT_EQ (older.pitchLfos.size(), 1u);
    auto& region = older.pitchLfos.front();
    region.waveBefore = maxWaveShare;
    region.generatedPoints = laidAgain (older, region);
    ASSERT_GT (std::abs (region.p0 - region.waveBefore * (region.p1 - region.p0)), maxCurveValue) << "its whole starts past the band";

    // As the host loads such a document.
    KestreluneAudioProcessor source;
    source.noteStore.addNote (older);
    juce::MemoryBlock document;
    source.getStateInformation (document);
    hostLoad (w, document);
    const auto loaded = notesInTimeOrder (w);
    ASSERT_EQ (loaded.size(), 1u);

    cutDownThrough (w, loaded.front(), 5.3, 8, 3);
    const auto pieces = notesInTimeOrder (w);
    ASSERT_EQ (pieces.size(), 2u) << "the note was cut";
    for (const auto& piece : pieces)
        ASSERT_EQ (piece.pitchLfos.size(), 1u) << "the cut went through the region";
    expectReadBackAsWritten (w);
}
