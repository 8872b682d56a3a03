#include <gtest/gtest.h>

#include "engine/NoteStore.h"
#include "engine/Processor.h"
#include "engine/SavedState.h"
#include "NoteFixtures.h"
#include "tests/support/StoreEdits.h"

#include <cctype>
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
        EXPECT_TRUE (store.openPreview (this, store.documentGeneration()));
        PreviewStep step;
        step.removed = { sourceId };
        step.added = { makeNote (source.noteNumber + 7, source.startBeat, source.lengthBeats),
                       makeNote (source.noteNumber + 12, source.startBeat, source.lengthBeats) };
        step.edit.takenOut = { source };
        EXPECT_TRUE (store.writePreview (this, store.documentGeneration(), step));
        for (const auto& n : step.added)
            generated.insert (n.id);
    }
};

// One note changed in place as a dialog's preview: `change` makes the written note out of the
// note as the store shows it, which is what the dialog keeps.
void changeInPlace (NoteStore& store, const void* owner, int id, const std::function<void (NoteData&)>& change)
{
    auto step = PreviewStep { {}, {}, {}, store.previewEdit (owner) };
    const auto kept = step.edit.keptNote (*store.findNote (id));
    auto written = *store.findNote (id);
    change (written);
    step.written = { written };
    step.edit.changed[id] = { kept, written, std::nullopt };
    EXPECT_TRUE (store.writePreview (owner, store.documentGeneration(), step));
}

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
              storeedits::editNoteWithUndo (s, other, [] (NoteData& n)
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
    ASSERT_TRUE (store.openPreview (&first, store.documentGeneration()));
    changeInPlace (store, &first, a, [] (NoteData& n) { n.noteNumber = 72; });
    ASSERT_TRUE (store.openPreview (&second, store.documentGeneration()));
    changeInPlace (store, &second, a, [] (NoteData& n) { n.startBeat = 2.0; });
    EXPECT_EQ (store.previewOwners(), (std::vector<const void*> { &second, &first }));

    const auto kept = store.documentSnapshot();
    ASSERT_EQ (kept->notes.size(), 2u);
    EXPECT_EQ (kept->notes[0]->noteNumber, 60);
    EXPECT_EQ (kept->notes[0]->startBeat, 0.0);
    EXPECT_EQ (kept->notes[1]->id, b);

    // The older one cancelled beneath the newer: its transposition goes, the move stays on top,
    // and the newer one now keeps the document as if the older had never opened.
    EXPECT_EQ (store.cancelPreview (&first), std::vector<const void*> { &second });
    EXPECT_EQ (store.findNote (a)->noteNumber, 60);
    EXPECT_EQ (store.findNote (a)->startBeat, 2.0);
    EXPECT_EQ (store.documentSnapshot()->notes[0]->startBeat, 0.0);
    store.cancelPreview (&second);
    EXPECT_EQ (store.findNote (a)->noteNumber, 60);
    EXPECT_EQ (store.findNote (a)->startBeat, 0.0);
}

// A preview opened on another one's preview notes: cancelling the older one takes its notes out
// of the newer one too. Nothing of either is left once both are cancelled, in either order.
TEST (DocumentPreview, ANewerPreviewOnAnOlderOnesNotesLosesThemWithIt)
{
    for (const bool olderFirst : { true, false })
    {
        SCOPED_TRACE (olderFirst ? "older cancelled first" : "newer cancelled first");
        NoteStore store;
        const int source = store.addNote (makeNote (60, 0, 1));
        const int other = store.addNote (makeNote (50, 4, 1));
        const auto document = store.getNotes();

        NotesPreview older (store, source);
        const int voice = *older.generated.begin();
        // The newer one takes out a generated note and the other note, and puts one of its own.
        ASSERT_TRUE (store.openPreview (&document, store.documentGeneration()));
        PreviewStep step;
        step.removed = { voice, other };
        step.added = { makeNote (80, 0, 1) };
        step.edit.takenOut = { *store.findNote (voice), *store.findNote (other) };
        ASSERT_TRUE (store.writePreview (&document, store.documentGeneration(), step));

        if (olderFirst)
        {
            EXPECT_EQ (store.cancelPreview (&older), std::vector<const void*> { &document });
            const auto newer = store.previewEdit (&document);
            ASSERT_EQ (newer.takenOut.size(), 1u) << "the generated note dropped out of it";
            EXPECT_EQ (newer.takenOut[0].id, other);
            EXPECT_EQ (idsOf (store.documentSnapshot()->notes), idsOf (document));
            store.cancelPreview (&document);
        }
        else
        {
            EXPECT_TRUE (store.cancelPreview (&document).empty());
            store.cancelPreview (&older);
        }
        EXPECT_EQ (idsOf (store.getNotes()), idsOf (document));
    }
}

// One step writes a preview's notes and its edit together, on the document it was opened on:
// after a replacement the step is refused and nothing of it reaches the new notes.
TEST (DocumentPreview, AStepOnAReplacedDocumentIsRefused)
{
    NoteStore store;
    const int a = store.addNote (makeNote (60, 0, 1));
    const char owner = 0;
    const auto generation = store.documentGeneration();
    ASSERT_TRUE (store.openPreview (&owner, generation));
    store.replaceAll ({ makeNote (40, 0, 1) });
    const auto replaced = store.getNotes();

    PreviewStep step;
    step.removed = { a };
    step.added = { makeNote (70, 0, 1) };
    step.edit.takenOut = { makeNote (60, 0, 1) };
    EXPECT_FALSE (store.writePreview (&owner, generation, step));
    EXPECT_FALSE (store.openPreview (&owner, generation)) << "nor can it open again on the old document";
    store.cancelPreview (&owner);
    EXPECT_EQ (idsOf (store.getNotes()), idsOf (replaced));
}

// Apply's undo step and the keeping of the preview are one change: the step holds the document
// as Cancel would have left it.
TEST (DocumentPreview, KeepingWithAStepStoresTheDocumentWithoutThePreview)
{
    NoteStore store;
    const int a = store.addNote (makeNote (60, 0, 1));
    NotesPreview preview (store, a);
    EXPECT_TRUE (store.keepPreview (&preview, true));
    EXPECT_FALSE (store.keepPreview (&preview, true)) << "nothing left to keep";
    EXPECT_EQ (store.undoDepth(), 1u);
    EXPECT_EQ (idsOf (store.getNotes()), preview.generated);
    store.undo();
    EXPECT_EQ (idsOf (store.getNotes()), (std::set<int> { a }));
}

TEST (DocumentPreview, ThePreviewsChangingANoteAreFoundNewestFirst)
{
    NoteStore store;
    const int a = store.addNote (makeNote (60, 0, 1));
    const int b = store.addNote (makeNote (64, 0, 1));
    const char first = 0, second = 0;
    ASSERT_TRUE (store.openPreview (&first, store.documentGeneration()));
    changeInPlace (store, &first, a, [] (NoteData& n) { n.ghosted = true; });
    NotesPreview made (store, b);
    ASSERT_TRUE (store.openPreview (&second, store.documentGeneration()));
    changeInPlace (store, &second, a, [] (NoteData& n) { n.velocity = 20; });

    EXPECT_EQ (store.previewsChanging ({ a }), (std::vector<const void*> { &second, &first }));
    // A note a preview only made is not one it changed.
    EXPECT_TRUE (store.previewsChanging (made.generated).empty());
}

TEST (DocumentPreview, TheNewerPreviewsOverAnOwnersNotesAreFoundNewestFirst)
{
    NoteStore store;
    const int a = store.addNote (makeNote (60, 0, 1));
    const int b = store.addNote (makeNote (64, 0, 1));
    const int c = store.addNote (makeNote (67, 0, 1));
    const char older = 0, inPlace = 0, elsewhere = 0;
    ASSERT_TRUE (store.openPreview (&older, store.documentGeneration()));
    changeInPlace (store, &older, a, [] (NoteData& n) { n.ghosted = true; });
    changeInPlace (store, &older, b, [] (NoteData& n) { n.ghosted = true; });
    ASSERT_TRUE (store.openPreview (&inPlace, store.documentGeneration()));
    changeInPlace (store, &inPlace, a, [] (NoteData& n) { n.velocity = 20; });
    NotesPreview takingOut (store, b);
    ASSERT_TRUE (store.openPreview (&elsewhere, store.documentGeneration()));
    changeInPlace (store, &elsewhere, c, [] (NoteData& n) { n.velocity = 30; });

    const auto ids = store.previewNoteIds (&older);
    EXPECT_EQ (ids, (std::set<int> { a, b }));
    // Changed in place or taken out both count; a preview over other notes does not.
    EXPECT_EQ (store.newerPreviewsOver (ids, &older), (std::vector<const void*> { &takingOut, &inPlace }));
    EXPECT_TRUE (store.newerPreviewsOver (ids, &takingOut).empty()) << "nothing is newer over its notes";
    // An owner with no preview open has no newer ones.
    const char closed = 0;
    EXPECT_TRUE (store.newerPreviewsOver (ids, &closed).empty());

    auto madeIds = takingOut.generated;
    madeIds.insert (b);
    EXPECT_EQ (store.previewNoteIds (&takingOut), madeIds) << "what it made and what it took out";
}

TEST (DocumentPreview, ThePreviewsOverNotesAUserEditsAreFoundNewestFirst)
{
    NoteStore store;
    const int a = store.addNote (makeNote (60, 0, 1));
    const int b = store.addNote (makeNote (64, 0, 1));
    const int c = store.addNote (makeNote (67, 0, 1));
    const char inPlace = 0, elsewhere = 0;
    ASSERT_TRUE (store.openPreview (&inPlace, store.documentGeneration()));
    changeInPlace (store, &inPlace, a, [] (NoteData& n) { n.velocity = 20; });
    NotesPreview takingOut (store, b);
    ASSERT_TRUE (store.openPreview (&elsewhere, store.documentGeneration()));
    changeInPlace (store, &elsewhere, c, [] (NoteData& n) { n.velocity = 30; });

    EXPECT_EQ (store.previewsOver ({ a, b }), (std::vector<const void*> { &takingOut, &inPlace }));
    EXPECT_EQ (store.previewsOver ({ c }), (std::vector<const void*> { &elsewhere }));
    // A note a preview only made is none of its own edit's notes to take back.
    EXPECT_TRUE (store.previewsOver (takingOut.generated).empty());
    EXPECT_TRUE (store.previewsOver ({}).empty());
}

//==============================================================================
// A note a dialog generated, cut into pieces by the user (the knife, a baked chop): the pieces
// are the preview's own notes in its place, so no save holds them, Cancel takes them out with
// the rest of the preview and Apply keeps them.
struct Piecing
{
    const char* name;
    std::function<std::set<int> (NoteStore&, int id)> cut;
};

const Piecing piecings[] = {
    { "Knife", [] (NoteStore& s, int id) { const auto halves = s.splitNote (id, 1.5); return std::set<int> { halves.first, halves.second }; } },
    { "BakedChop", [] (NoteStore& s, int id)
      {
          auto n = *s.findNote (id);
          n.chopEnabled = true;
          n.chop.slicePositions = { 0.0, 0.25, 0.5, 1.0 };
          s.updateNote (id, n);
          return s.bakeChop (id);
      } },
};

class PiecesOfAGeneratedNote : public ::testing::TestWithParam<Piecing>
{
};

TEST_P (PiecesOfAGeneratedNote, BelongToThePreviewThatMadeTheNote)
{
    for (const bool kept : { false, true })
    {
        NoteStore store;
        const int source = store.addNote (makeNote (60, 1, 2));
        const int other = store.addNote (makeNote (40, 8, 1));
        NotesPreview preview (store, source);
        const int generated = *preview.generated.begin();

        const auto pieces = GetParam().cut (store, generated);
        ASSERT_GE (pieces.size(), 2u);
        EXPECT_EQ (store.findNote (generated), nullptr) << "the note gave way to its pieces";
        auto own = preview.generated;
        own.erase (generated);
        own.insert (pieces.begin(), pieces.end());
        EXPECT_EQ (store.previewNoteIds (&preview), [&] { auto ids = own; ids.insert (source); return ids; }());
        EXPECT_EQ (idsOf (store.documentSnapshot()->notes), (std::set<int> { source, other })) << "a save holds no piece";

        if (kept)
        {
            store.keepPreview (&preview);
            EXPECT_EQ (idsOf (store.getNotes()), [&] { auto ids = own; ids.insert (other); return ids; }());
        }
        else
        {
            store.cancelPreview (&preview);
            EXPECT_EQ (idsOf (store.getNotes()), (std::set<int> { source, other })) << "Cancel takes every piece out";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Cuts, PiecesOfAGeneratedNote, ::testing::ValuesIn (piecings),
                          [] (const ::testing::TestParamInfo<Piecing>& info) { return std::string (info.param.name); });

// A note of the document cut into pieces stays cut through any preview's Cancel.
TEST (DocumentPreview, PiecesOfADocumentNoteAreNoPreviewsNotes)
{
    NoteStore store;
    const int source = store.addNote (makeNote (60, 1, 2));
    const int plain = store.addNote (makeNote (64, 1, 2));
    NotesPreview preview (store, source);
    const auto halves = store.splitNote (plain, 2.0);
    ASSERT_GE (halves.first, 0);
    store.cancelPreview (&preview);
    EXPECT_EQ (idsOf (store.getNotes()), (std::set<int> { source, halves.first, halves.second }));
}

//==============================================================================
// What Cancel takes back of one note, part by part: what the preview wrote goes back; what the
// user changed since stays, each part on its own.
struct TakeBackCase
{
    const char* name;
    std::function<void (NoteData&)> preview; // what the preview changes of the kept note
    std::function<void (NoteData&)> user;    // what the user changes afterwards
    std::function<void (const NoteData& kept, const NoteData& written, const NoteData& current, const NoteData& out)> check;
};

const TakeBackCase takeBackCases[] = {
    { "a note resized since keeps its length and gets its start back",
      [] (NoteData& n) { n.startBeat += 0.5; }, [] (NoteData& n) { n.lengthBeats += 1.0; },
      [] (const NoteData& kept, const NoteData&, const NoteData& current, const NoteData& out)
      {
          EXPECT_EQ (out.startBeat, kept.startBeat);
          EXPECT_EQ (out.lengthBeats, current.lengthBeats);
      } },
    { "a note moved since keeps the move",
      [] (NoteData& n) { n.startBeat += 0.5; n.lengthBeats -= 0.25; }, [] (NoteData& n) { n.startBeat += 2.0; },
      [] (const NoteData& kept, const NoteData& written, const NoteData& current, const NoteData& out)
      {
          EXPECT_EQ (out.startBeat, kept.startBeat + (current.startBeat - written.startBeat));
          EXPECT_EQ (out.lengthBeats, kept.lengthBeats);
      } },
    { "a length the preview changed goes back when the user moved the note",
      [] (NoteData& n) { n.lengthBeats = 3.0; }, [] (NoteData& n) { n.startBeat = 7.0; },
      [] (const NoteData& kept, const NoteData&, const NoteData&, const NoteData& out)
      {
          EXPECT_EQ (out.lengthBeats, kept.lengthBeats);
          EXPECT_EQ (out.startBeat, 7.0);
      } },
    { "a curve the user edited since stays, with its edited flag",
      [] (NoteData& n) { n.pressurePoints = { PitchPoint { 0.0, 0.2 } }; n.pressureEdited = true; },
      [] (NoteData& n) { n.pressurePoints.push_back ({ 1.0, 0.9 }); },
      [] (const NoteData&, const NoteData&, const NoteData& current, const NoteData& out)
      {
          EXPECT_EQ (out.pressurePoints.size(), current.pressurePoints.size());
          EXPECT_TRUE (out.pressureEdited);
      } },
    { "a curve nobody edited since goes back with its edited flag",
      [] (NoteData& n) { n.pressurePoints = { PitchPoint { 0.0, 0.2 } }; n.pressureEdited = true; },
      [] (NoteData& n) { n.velocity = 12; },
      [] (const NoteData& kept, const NoteData&, const NoteData&, const NoteData& out)
      {
          EXPECT_EQ (out.pressurePoints.size(), kept.pressurePoints.size());
          EXPECT_FALSE (out.pressureEdited);
          EXPECT_EQ (out.velocity, 12);
      } },
};

class TakeBack : public ::testing::TestWithParam<TakeBackCase>
{
};

TEST_P (TakeBack, GivesBackWhatThePreviewWroteAndKeepsTheUsersEdit)
{
    auto kept = makeNote (60, 4.0, 1.0);
    kept.pressurePoints = { PitchPoint { 0.0, 1.0 }, PitchPoint { 1.0, 1.0 } };
    auto written = kept;
    GetParam().preview (written);
    auto current = written;
    GetParam().user (current);
    GetParam().check (kept, written, current, PreviewReverts::takeBackChanges (current, kept, written));
}

static std::string takeBackName (const ::testing::TestParamInfo<TakeBackCase>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c != 0; ++c)
        if (std::isalnum ((unsigned char) *c))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P (Parts, TakeBack, ::testing::ValuesIn (takeBackCases), takeBackName);
