#include "engine/ChopExpansion.h"
#include "engine/LatestHandOver.h"
#include "engine/NoteStore.h"
#include "tests/engine/ProcessorHarness.h"
#include "tests/support/StoreEdits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <vector>
#include <chrono>
#include <thread>

// The note store's hand-over to the audio thread: the consumer always holds a whole published
// state, never a half-built one, and eventually the newest.

namespace
{
using namespace processor_test;

TEST (LatestHandOver, ConsumerSeesOnlyNewerValuesAndEndsOnTheNewest)
{
    LatestHandOver<int> handOver;
    EXPECT_EQ (handOver.current(), nullptr);
    EXPECT_FALSE (handOver.update());

    constexpr int published = 20000;
    std::atomic<bool> producerDone { false };
    std::thread producer ([&]
    {
        for (int i = 1; i <= published; ++i)
            handOver.publish (std::make_shared<const int> (i));
        producerDone = true;
    });

    int last = 0;
    bool ordered = true;
    while (! producerDone.load())
    {
        handOver.update();
        if (const auto* value = handOver.current())
        {
            ordered = ordered && *value >= last;
            last = *value;
        }
    }
    producer.join();

    handOver.update();
    ASSERT_NE (handOver.current(), nullptr);
    EXPECT_TRUE (ordered);
    EXPECT_EQ (*handOver.current(), published);
    EXPECT_FALSE (handOver.update()) << "nothing newer waits";
}

NoteList uniformDocument (int noteNumber, int count)
{
    NoteList notes;
    for (int i = 0; i < count; ++i)
    {
        NoteData note;
        note.noteNumber = noteNumber;
        note.startBeat = i * 0.5;
        notes.push_back (note);
    }
    return notes;
}

TEST (NoteStoreHandOver, WholeReplacementsArriveWhole)
{
    NoteStore store;
    const auto small = uniformDocument (60, 300);
    const auto large = uniformDocument (72, 700);

    std::atomic<bool> done { false };
    std::thread editor ([&]
    {
        for (int round = 0; round < 200; ++round)
            store.replaceAll (round % 2 == 0 ? small : large);
        done = true;
    });

    int seen = 0, torn = 0;
    while (! done.load())
    {
        bool changed = false;
        const auto* state = store.takeLatest (&changed);
        if (state == nullptr || ! changed)
            continue;
        ++seen;
        const auto size = state->notes.size();
        const int expected = size == small.size() ? 60 : 72;
        if (size != small.size() && size != large.size())
            ++torn;
        for (const auto& note : state->notes)
            if (note->noteNumber != expected)
                ++torn;
    }
    editor.join();

    EXPECT_EQ (torn, 0);
    bool changed = false;
    const auto* last = store.takeLatest (&changed);
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->notes.size(), large.size()); // round 199 was the large one
    EXPECT_GT (seen, 0);
}

TEST (NoteStoreHandOver, ChoppedNotesArriveCutIntoSlices)
{
    NoteStore store;
    NoteData note;
    note.lengthBeats = 2.0;
    note.chopEnabled = true;
    note.chop.slices = 4;
    note.chop.slicePositions = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    const int id = store.addNote (note);
    store.createNote (64, 4.0, 1.0);

    bool changed = false;
    const auto* state = store.takeLatest (&changed);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->notes.size(), 2u);
    EXPECT_EQ (state->playback.size(), 1u + chopSliceCount (*store.findNote (id)));
    EXPECT_EQ (state->endBeat, 5.0);

    // Unchanged chopped notes keep their slices across an edit of another note.
    const auto firstSlice = state->playback.front();
    store.moveNote (state->notes[1]->id, 65, 4.0);
    const auto* next = store.takeLatest (&changed);
    ASSERT_TRUE (changed);
    EXPECT_EQ (next->playback.front(), firstSlice);
}

// A note cut into `slices` equal slices.
NoteData slicedNote (int id, int noteNumber, size_t slices)
{
    NoteData note;
    note.id = id;
    note.noteNumber = noteNumber;
    note.lengthBeats = 4.0;
    note.pitchPoints = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 2.0 } };
    note.chopEnabled = true;
    note.chop.slices = (int) slices;
    for (size_t i = 0; i <= slices; ++i)
        note.chop.slicePositions.push_back ((double) i / (double) slices);
    return note;
}

// The ids the playback list plays each note number under, in order.
std::map<int, std::vector<int>> playbackIds (const NoteStore& store)
{
    std::map<int, std::vector<int>> ids;
    for (const auto& note : store.snapshot()->playback)
        ids[note->noteNumber].push_back (note->id);
    return ids;
}

void expectDistinctSliceIds (const NoteStore& store, const char* when)
{
    const auto snapshot = store.snapshot();
    std::set<int> noteIds, sliceIds;
    size_t slices = 0;
    for (const auto& note : snapshot->notes)
    {
        noteIds.insert (note->id);
        slices += chopSliceCount (*note);
    }
    for (const auto& played : snapshot->playback)
    {
        if (noteIds.count (played->id) != 0)
            continue;
        EXPECT_LT (played->id, 0) << when;
        sliceIds.insert (played->id);
    }
    EXPECT_EQ (sliceIds.size(), slices) << when << ": every slice under an id of its own";
}

// The renderer tells the notes it plays apart by id. Neighbouring notes cut into many slices
// play every slice under an id of its own, never a note's; a note's slices keep their ids while
// other notes, or its own curves, are edited.
TEST (NoteStoreHandOver, SliceIdsStayDistinctAndHoldAcrossEdits)
{
    NoteStore store;
    NoteData plain;
    plain.noteNumber = 50;
    const int first = store.addNote (slicedNote (0, 60, 1024));
    const int second = store.addNote (slicedNote (0, 62, 150));
    const int plainId = store.addNote (plain);
    store.addNote (slicedNote (0, 64, 1024));
    store.addNote (slicedNote (0, 66, 2));
    expectDistinctSliceIds (store, "added");
    EXPECT_EQ (playbackIds (store)[50], std::vector<int> { plainId });

    const auto before = playbackIds (store);
    struct Edit
    {
        const char* name;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        { "another note moved", [&] { store.moveNote (plainId, 51, 2.0); } },
        { "an earlier chopped note removed", [&] { store.removeNote (first); } },
        { "its own pitch shifted", [&] { store.shiftPitchPoints (second, 1.5); } },
        { "a chopped note added", [&] { store.addNote (slicedNote (0, 68, 300)); } },
    };
    for (const auto& edit : edits)
    {
        edit.apply();
        expectDistinctSliceIds (store, edit.name);
        EXPECT_EQ (before.at (62), playbackIds (store)[62]) << edit.name;
        EXPECT_EQ (before.at (64), playbackIds (store)[64]) << edit.name;
    }

    // Cut into more slices, the note plays under ids that are still its own.
    storeedits::setChopSettings (store, second, slicedNote (0, 62, 700).chop);
    expectDistinctSliceIds (store, "cut finer");
    EXPECT_EQ (700u, playbackIds (store)[62].size());
}

// The processor plays on while the message thread moves, undoes and replaces the document.
class ProcessorHandOverTest : public ProcessorHarness {};

TEST_F (ProcessorHandOverTest, BlocksRunWhileTheDocumentIsEdited)
{
    const auto document = uniformDocument (60, 400);
    processor->noteStore.replaceAll (document);
    processor->loopLengthBeats = 256.0;
    processor->setPlayHead (nullptr);
    processor->togglePlayback (0.0);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1 << 14);
        while (! stop.load())
        {
            midi.clear();
            processor->processBlock (buffer, midi);
            ++blocks;
        }
    });

    auto& store = processor->noteStore;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
    for (int step = 0; std::chrono::steady_clock::now() < until; ++step)
    {
        const auto state = store.snapshot();
        const auto& target = *state->notes[(size_t) step % state->notes.size()];
        if (step % 7 == 6)
            store.replaceAll (document);
        else if (step % 7 == 3)
            store.undo();
        else
        {
            store.pushUndoSnapshot();
            store.moveNote (target.id, 61, target.startBeat);
        }
    }

    // The last state is a document of 72s from beat 0: the audio side plays it.
    store.replaceAll (uniformDocument (72, 10));
    stop = true;
    audioThread.join();
    EXPECT_GT (blocks.load(), 0);

    processor->togglePlayback (0.0); // stop (takes effect in the next block) ...
    runBlock();
    processor->togglePlayback (0.0); // ... and start again from the first beat
    bool foundNew = false;
    for (int i = 0; i < 4 && ! foundNew; ++i)
        foundNew = countNoteOns (runBlock(), 72) > 0;
    EXPECT_TRUE (foundNew);
}
} // namespace
