#include <gtest/gtest.h>

#include "engine/NoteStore.h"
#include "engine/Processor.h"
#include "engine/SavedState.h"
#include "NoteFixtures.h"

#include <functional>
#include <string>

namespace
{
// A preview as the note-making dialogs leave one: `source` was taken out of the document and two
// generated notes stand in its place.
struct NotesPreview
{
    NoteStore& store;
    NoteData source;
    std::set<int> generated;

    NotesPreview (NoteStore& s, int sourceId) : store (s), source (*s.findNote (sourceId))
    {
        store.removeNote (sourceId);
        generated.insert (store.addNote (makeNote (source.noteNumber + 7, source.startBeat, source.lengthBeats)));
        generated.insert (store.addNote (makeNote (source.noteNumber + 12, source.startBeat, source.lengthBeats)));
        PreviewEdit edit;
        edit.added = generated;
        edit.takenOut = { source };
        store.setPreview (this, edit.asRevert());
    }
};

std::set<int> idsOf (const SharedNoteList& notes)
{
    std::set<int> ids;
    for (const auto& n : notes)
        ids.insert (n->id);
    return ids;
}

std::set<int> idsOf (const NoteList& notes)
{
    std::set<int> ids;
    for (const auto& n : notes)
        ids.insert (n.id);
    return ids;
}
} // namespace

TEST (DocumentPreview, TheKeptDocumentHoldsNoPreviewWhileTheStoreShowsIt)
{
    NoteStore store;
    const int a = store.addNote (makeNote (60, 0, 1));
    const int b = store.addNote (makeNote (64, 1, 1));
    NotesPreview preview (store, a);

    EXPECT_EQ (idsOf (store.documentSnapshot()->notes), (std::set<int> { a, b }));
    EXPECT_EQ (store.documentSnapshot()->endBeat, 2.0);
    // What plays and shows is still the preview.
    auto shown = idsOf (store.getNotes());
    EXPECT_EQ (shown.count (a), 0u);
    EXPECT_EQ (shown.size(), 3u);
}

TEST (DocumentPreview, SavedStateWritesTheDocumentAsCancelWouldLeaveIt)
{
    KestreluneAudioProcessor p;
    const int a = p.noteStore.addNote (makeNote (60, 0, 1));
    p.noteStore.addNote (makeNote (64, 1, 1));
    NotesPreview preview (p.noteStore, a);

    juce::MemoryBlock block;
    p.getStateInformation (block);
    KestreluneAudioProcessor reopened;
    reopened.setStateInformation (block.getData(), (int) block.getSize());

    std::multiset<int> pitches;
    for (const auto& n : reopened.noteStore.getNotes())
        pitches.insert (n.noteNumber);
    EXPECT_EQ (pitches, (std::multiset<int> { 60, 64 }));
}

// Every way the store pushes a history entry while a preview is open keeps the document without
// it: after Cancel, undoing the edit made meanwhile never brings the preview back.
TEST (DocumentPreview, HistoryEntriesTakenWhileAPreviewIsOpenHoldNone)
{
    const std::vector<std::pair<std::string, std::function<void (NoteStore&, int)>>> edits {
        { "pushUndoSnapshot", [] (NoteStore& s, int other) { s.pushUndoSnapshot(); s.moveNote (other, 70, 3.0); } },
        { "editNoteWithUndo", [] (NoteStore& s, int other)
          {
              s.editNoteWithUndo (other, [] (NoteData& n)
              {
                  n.noteNumber = 70;
                  return true;
              });
          } },
    };

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        NoteStore store;
        const int a = store.addNote (makeNote (60, 0, 1));
        const int other = store.addNote (makeNote (64, 1, 1));
        {
            NotesPreview preview (store, a);
            edit (store, other);
            store.cancelPreview (&preview);
        }
        EXPECT_EQ (idsOf (store.getNotes()), (std::set<int> { a, other }));
        EXPECT_EQ (store.findNote (other)->noteNumber, 70);

        store.undo();
        EXPECT_EQ (idsOf (store.getNotes()), (std::set<int> { a, other }));
        EXPECT_EQ (store.findNote (other)->noteNumber, 64);
        // ... and redo gives the edit back, still without the preview.
        store.redo();
        EXPECT_EQ (idsOf (store.getNotes()), (std::set<int> { a, other }));
        EXPECT_EQ (store.findNote (other)->noteNumber, 70);
    }
}

TEST (DocumentPreview, CancelRevertsWithoutAStepAndKeepLeavesThePreview)
{
    NoteStore store;
    const int a = store.addNote (makeNote (60, 0, 1));

    {
        NotesPreview preview (store, a);
        const auto depth = store.undoDepth();
        store.cancelPreview (&preview);
        EXPECT_EQ (idsOf (store.getNotes()), (std::set<int> { a }));
        EXPECT_EQ (store.undoDepth(), depth);
        EXPECT_FALSE (store.hasPreview (&preview));
        // A second cancel has nothing left to run.
        store.cancelPreview (&preview);
        EXPECT_EQ (idsOf (store.getNotes()), (std::set<int> { a }));
    }
    {
        NotesPreview preview (store, a);
        store.keepPreview (&preview);
        EXPECT_FALSE (store.hasPreview (&preview));
        EXPECT_EQ (idsOf (store.getNotes()), preview.generated);
        EXPECT_EQ (idsOf (store.documentSnapshot()->notes), preview.generated);
    }
}

// A replacement of the whole list ends every preview unrun: nothing of the old notes may reach
// the new ones through a later Cancel.
TEST (DocumentPreview, ReplacingTheWholeListEndsEveryPreview)
{
    const std::vector<std::pair<std::string, std::function<void (NoteStore&)>>> replacements {
        { "replaceAll", [] (NoteStore& s) { s.replaceAll ({ makeNote (40, 0, 1) }); } },
        { "clear", [] (NoteStore& s) { s.clear(); } },
        { "undo", [] (NoteStore& s) { s.undo(); } },
        { "redo", [] (NoteStore& s)
          {
              s.undo();
              s.redo();
          } },
    };

    for (const auto& [name, replace] : replacements)
    {
        SCOPED_TRACE (name);
        NoteStore store;
        store.addNote (makeNote (48, 0, 1));
        store.pushUndoSnapshot();
        const int a = store.addNote (makeNote (60, 0, 1));
        NotesPreview preview (store, a);
        const auto generation = store.documentGeneration();

        replace (store);
        EXPECT_NE (store.documentGeneration(), generation);
        EXPECT_FALSE (store.hasPreview (&preview));

        const auto before = idsOf (store.getNotes());
        store.cancelPreview (&preview);
        EXPECT_EQ (idsOf (store.getNotes()), before);
        EXPECT_EQ (idsOf (store.documentSnapshot()->notes), before);
        for (const int id : preview.generated)
            EXPECT_EQ (before.count (id), 0u);
    }
}

TEST (DocumentPreview, OpenPreviewsRevertNewestFirst)
{
    NoteStore store;
    const int a = store.addNote (makeNote (60, 0, 1));
    const int b = store.addNote (makeNote (64, 0, 1));

    // The first dialog transposes a; the second one, opened later, moves it on top of that.
    const char first = 0, second = 0;
    store.setPreview (&first, [a] (SharedNoteList& notes)
    {
        PreviewReverts::editNote (notes, a, [] (NoteData& n)
        {
            n.noteNumber -= 12;
            return true;
        });
    });
    store.moveNote (a, 72, 0.0);
    store.setPreview (&second, [a] (SharedNoteList& notes)
    {
        PreviewReverts::editNote (notes, a, [] (NoteData& n)
        {
            if (n.startBeat != 2.0)
                return false;
            n.startBeat = 0.0;
            return true;
        });
    });
    store.moveNote (a, 72, 2.0);

    const auto kept = store.documentSnapshot();
    ASSERT_EQ (kept->notes.size(), 2u);
    EXPECT_EQ (kept->notes[0]->noteNumber, 60);
    EXPECT_EQ (kept->notes[0]->startBeat, 0.0);
    EXPECT_EQ (kept->notes[1]->id, b);

    store.cancelPreview (&first);
    EXPECT_EQ (store.findNote (a)->noteNumber, 60);
    EXPECT_EQ (store.findNote (a)->startBeat, 2.0);
}
