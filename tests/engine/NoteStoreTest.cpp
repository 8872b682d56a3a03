/*
 * Covers a note list that is edited on one side and copied to an audio side, which pulls a new
 * copy when a change is waiting. Most tests edit a store, pull or look for a waiting change, and
 * compare the caller's list with the store's own notes. Others walk the undo and redo history,
 * which holds whole lists, while the id counter runs on regardless of clearing or undo. The last
 * test runs edits and pulls on two threads at once.
 */
#include "engine/NoteStore.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/Points.h"
#include "tests/support/StoreEdits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

// A store whose audio-side flag has been taken, so tests can see whether an operation raises it.
struct PulledStore
{
    NoteStore store;
    NoteList audio;

    // Takes whatever change is waiting, so a later one must come from the test's own step. A
    // failed ASSERT leaves only this function, not the calling test.
    void settle()
    {
        storeedits::pullChangedNotes (store, audio);
        ASSERT_FALSE (storeedits::takesAWaitingChange (store));
    }
};

TEST (NoteStore, AddedNotesGetConsecutiveIdsAndDefaultExpressionCurves)
{
    NoteStore store;
    NoteData incoming;
    incoming.id = 42; // overwritten
    const int first = store.addNote (incoming);
    const int second = store.addNote (NoteData {});

    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 2);
    EXPECT_TRUE (storeedits::takesAWaitingChange (store));

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].id, 1);
    EXPECT_EQ (notes[1].id, 2);
    // Both notes came without curves, so each gets a flat two-point line: full pressure, centred
    // slide and pan. Filling these in does not count as an edit.
    for (const auto& n : notes)
    {
        EXPECT_TRUE (samePoints (n.pressurePoints, { pt (0, 1.0), pt (1, 1.0) }));
        EXPECT_TRUE (samePoints (n.slidePoints, { pt (0, 0.5), pt (1, 0.5) }));
        EXPECT_TRUE (samePoints (n.panPoints, { pt (0, 0.5), pt (1, 0.5) }));
        EXPECT_FALSE (n.pressureEdited || n.slideEdited || n.panEdited);
    }
}

TEST (NoteStore, AddKeepsACurveThatHasPoints)
{
    NoteStore store;
    NoteData note;
    // One point is enough to keep a curve; the two empty ones are still filled in separately.
    note.pressurePoints = { pt (0.3, 0.7) };
    const int id = store.addNote (note);

    const auto stored = store.findNote (id);
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (samePoints (stored->pressurePoints, { pt (0.3, 0.7) }));
    EXPECT_TRUE (samePoints (stored->slidePoints, { pt (0, 0.5), pt (1, 0.5) }));
    EXPECT_TRUE (samePoints (stored->panPoints, { pt (0, 0.5), pt (1, 0.5) }));
}

TEST (NoteStore, CreateStoresItsValuesUnclamped)
{
    NoteStore store;
    // 130 lies above MIDI's top note 127, the start is negative and the length is zero, so any
    // range check is the caller's job.
    const int id = store.createNote (130, -2.0, 0.0);
    const auto n = store.findNote (id);
    ASSERT_NE (n, nullptr);
    EXPECT_EQ (n->noteNumber, 130);
    EXPECT_EQ (n->startBeat, -2.0);
    EXPECT_EQ (n->lengthBeats, 0.0);
    EXPECT_EQ (n->velocity, 100);
    EXPECT_EQ (n->pressurePoints.size(), 2u);
}

TEST (NoteStore, FindNoteKnowsOnlyIssuedIds)
{
    NoteStore store;
    const int id = store.createNote (60, 0, 1);
    // Ids start at 1, so 0 is never issued, and id + 1 is the next one still to be given out.
    EXPECT_EQ (store.findNote (0), nullptr);
    EXPECT_EQ (store.findNote (id + 1), nullptr);
    ASSERT_NE (store.findNote (id), nullptr);
    EXPECT_EQ (store.findNote (id)->id, id);
}

TEST (NoteStore, ClearOfAnEmptyStoreStillHandsTheAudioThreadAnEmptyList)
{
    PulledStore s;
    s.settle();
    // Three notes to begin with, so an empty list afterwards proves that the pull replaced it.
    NoteList audio (3);
    s.store.clear();
    EXPECT_TRUE (storeedits::pullChangedNotes (s.store, audio));
    EXPECT_TRUE (audio.empty());
}

TEST (NoteStore, ClearKeepsTheIdCounterAndHistory)
{
    NoteStore store;
    store.createNote (60, 0, 1);
    store.pushUndoSnapshot();
    store.clear();
    EXPECT_TRUE (store.canUndo());
    // The snapshot still holds note 1, so a counter restarted by clear would let a new note share
    // its id with one that undo can bring back.
    EXPECT_EQ (store.createNote (61, 0, 1), 2);
}

TEST (NoteStore, PullWithoutChangeLeavesTheCallersListAlone)
{
    PulledStore s;
    s.store.createNote (60, 0, 1);
    s.settle();
    ASSERT_EQ (s.audio.size(), 1u);

    s.audio.push_back (NoteData {}); // the caller's own change
    storeedits::pullChangedNotes (s.store, s.audio);
    EXPECT_EQ (s.audio.size(), 2u);

    s.store.createNote (61, 0, 1);
    // With a change waiting, the whole list is replaced: the caller's extra note goes and the
    // store's two notes remain.
    storeedits::pullChangedNotes (s.store, s.audio);
    EXPECT_TRUE (sameNotes (s.audio, s.store.getNotes(), CompareIds::yes));
    EXPECT_TRUE (sameNotes (toNoteList (s.store.audioSideSnapshot()->notes), s.audio, CompareIds::yes));
    EXPECT_FALSE (storeedits::takesAWaitingChange (s.store));
}

TEST (NoteStore, HistoryKeepsTheNewestHundredStates)
{
    NoteStore store;
    for (int i = 0; i < 101; ++i)
    {
        store.createNote (i % 128, i, 1); // state i holds i notes when its snapshot is taken
        store.pushUndoSnapshot();
    }

    // The snapshots held 1 to 101 notes and the first was dropped, so the undos restore 101, 100
    // and so on down to 2: one hundred steps.
    int undos = 0;
    while (store.canUndo())
    {
        store.undo();
        ++undos;
    }
    EXPECT_EQ (undos, 100);
    // The oldest snapshot (one note) is gone: the furthest undo reaches the second (two notes).
    EXPECT_EQ (store.getNotes().size(), 2u);

    int redos = 0;
    while (store.canRedo())
    {
        store.redo();
        ++redos;
    }
    EXPECT_EQ (redos, 100);
    EXPECT_EQ (store.getNotes().size(), 101u);
}

TEST (NoteStore, UndoThenRedoGivesBackTheIdenticalList)
{
    NoteStore store;
    const int a = store.createNote (60, 0, 1);
    store.addPitchPoint (a, 0.5, 2.0);
    store.pushUndoSnapshot();
    const int b = store.createNote (64, 1, 2);
    store.setVelocity (b, 90);
    // This state is never pushed as a snapshot, so undo itself has to save it for redo to return
    // it.
    const auto before = store.getNotes();

    store.undo();
    EXPECT_EQ (store.findNote (b), nullptr);
    ASSERT_NE (store.findNote (a), nullptr);
    store.redo();
    EXPECT_TRUE (sameNotes (store.getNotes(), before, CompareIds::yes));

    // The counter must not fall back when undo removes b, or the new note could repeat its id.
    EXPECT_GT (store.createNote (62, 0, 1), b);
}

TEST (NoteStore, NewSnapshotAfterUndoDropsRedo)
{
    NoteStore store;
    store.pushUndoSnapshot();
    store.createNote (60, 0, 1);
    store.undo();
    ASSERT_TRUE (store.canRedo());
    store.pushUndoSnapshot();
    EXPECT_FALSE (store.canRedo());
}

TEST (NoteStore, UndoAndRedoWithEmptyHistoryChangeNothing)
{
    PulledStore s;
    s.store.createNote (60, 0, 1);
    // Creating the note raised a change of its own, which has to be taken before the check below
    // means anything.
    s.settle();
    s.store.undo();
    s.store.redo();
    EXPECT_FALSE (storeedits::takesAWaitingChange (s.store));
    EXPECT_EQ (s.store.getNotes().size(), 1u);
}

TEST (NoteStore, SnapshotDoesNotRaiseDirty)
{
    PulledStore s;
    s.settle();
    s.store.pushUndoSnapshot();
    EXPECT_FALSE (storeedits::takesAWaitingChange (s.store));
    // The list is empty before and after, yet restoring it still counts as a change.
    s.store.undo();
    EXPECT_TRUE (storeedits::takesAWaitingChange (s.store));
}

TEST (NoteStore, AudioThreadNeverKeepsAStaleCopy)
{
    NoteStore store;
    std::atomic<bool> done { false };
    NoteList audio;
    audio.reserve (64);

    std::thread audioThread ([&]
    {
        while (! done.load())
            storeedits::pullChangedNotes (store, audio);
        // An edit can land after the loop's last pull and before done is set. Once done reads true
        // all edits are visible, so this extra pull catches it.
        storeedits::pullChangedNotes (store, audio);
    });

    for (int i = 0; i < 500; ++i)
    {
        const int id = store.createNote (i % 128, i, 1);
        // Every third note goes again at once, so a pull may fall between the two edits; 333 of
        // the 500 remain at the end.
        if (i % 3 == 0)
            store.removeNote (id);
    }
    done = true;
    // The audio list belongs to the thread until it has joined; only then may it be read here.
    audioThread.join();

    EXPECT_TRUE (sameNotes (audio, store.getNotes(), CompareIds::yes));
}
} // namespace
