#pragma once

#include "engine/ChopSliceIds.h"
#include "engine/DocumentPreview.h"
#include "engine/LatestHandOver.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/NoteData.h"
#include "engine/NoteSequence.h"
#include "engine/NoteStoreEditing.h"
#include "engine/PlaybackIndex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// One state of the document, immutable once built. Unchanged notes are shared between states,
// so a history of whole-document states and the audio thread's copy stay small.
struct NoteSnapshot
{
    SharedNoteList notes;    // document order
    SharedNoteList playback; // the notes as they play: chopped notes cut into their slices
    double endBeat = 0.0;    // end of the last note (0 with no notes)
};

// The document's notes. The message thread makes every change (a host may also restore state
// from another thread); every change builds a new NoteSnapshot and publishes it to the audio
// thread, which takes up the newest one without waiting, allocating or freeing.
//
// Operations on an id that no note has change nothing and return a neutral result; only
// removeNote and replaceNotes publish regardless. No operation takes an undo snapshot: callers
// push one before a user edit.
using SnapshotPointer = std::shared_ptr<const NoteSnapshot>;

// Deep copies of shared notes, for callers that edit a list of their own.
NoteList toNoteList (const SharedNoteList& notes);

class NoteStore
{
public:
    static constexpr size_t maxHistory = 100;

    NoteStore() = default;
    NoteStore (const NoteStore&) = delete;
    NoteStore& operator= (const NoteStore&) = delete;

    //==============================================================================
    // Whole notes and history
    int addNote (NoteData note);
    int createNote (int noteNumber, double startBeat, double lengthBeats);
    NoteList getNotes() const;
    void getNotes (NoteList& out) const;

    // The current state; cheap (one shared pointer), from any thread.
    SnapshotPointer snapshot() const;

    // A stored note, or null. The note stays as it was while the caller holds it, whatever
    // changes the list meanwhile (a host may replace the document on another thread).
    SharedNote findNote (int id) const;

    void clear();

    // Replaces the whole document in one change (restores, file opens, imports): the audio
    // thread sees either the old notes or all the new ones. Every note gets a new id and its
    // default expression curves, as addNote gives them. Like clear, undo and redo, it ends every
    // open preview (see below).
    void replaceAll (NoteList newNotes);

    // Counts the changes of the document, so views re-read notes only after one.
    uint64_t changeCount() const noexcept { return changes.load (std::memory_order_acquire); }

    //==============================================================================
    // The audio side: one consumer thread. takeLatest never waits, allocates or frees; it
    // returns the newest published state (null before the first change) and, when asked,
    // says whether this call took it up (it differs from what the previous call returned).
    const NoteSnapshot* takeLatest (bool* changed = nullptr) noexcept;

    // What the audio side holds now (tests look at it; audio thread otherwise).
    const NoteSnapshot* audioSideSnapshot() const noexcept
    {
        const auto* held = handOver.current();
        return held != nullptr ? held->snapshot.get() : nullptr;
    }

    // The index of the playback notes of what the audio side holds (null before the first
    // change): built with the state when it was published, so that the audio thread finds the
    // notes at the play position without walking the document.
    const PlaybackIndex* audioSideIndex() const noexcept
    {
        const auto* held = handOver.current();
        return held != nullptr ? &held->index : nullptr;
    }

    // Pushes the current state onto the undo history and hands the entry back, so the edit that
    // pushed it can withdraw it while it is still the newest (a dialog cancelled after it put
    // everything back).
    SnapshotPointer pushUndoSnapshot();
    // Removes `entry` from the top of the undo history when it is still the newest entry; false,
    // with the history untouched, when a later step lies above it or it is gone.
    bool withdrawUndoSnapshot (const SnapshotPointer& entry);
    // The same, only when the notes stand as that step holds them, bit for bit: a gesture that
    // changed nothing after all leaves no step.
    bool withdrawUndoSnapshotIfUnchanged (const SnapshotPointer& entry);
    size_t undoDepth() const;
    size_t redoDepth() const;
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    //==============================================================================
    // Previews of open dialogs. A dialog that writes its preview into the notes opens a preview
    // under a key of its own (its dialog slot) and writes every step of it together with what
    // it changed (PreviewEdit), in one change. While any preview is open, what is kept of the
    // document holds none: every undo or redo entry the store pushes, and documentSnapshot, are
    // the notes with every open preview reverted, the newest first. Previews stack: one opened
    // on another's preview keeps what that one showed.
    //
    // Opens `owner`'s preview, after every preview already open, on the document of
    // `generation`; false (nothing opened) when the document was replaced since. An owner's
    // earlier preview is dropped first.
    bool openPreview (const void* owner, uint64_t generation);
    // One step of `owner`'s preview: the notes and the edit are written in one change. Refused
    // (false, nothing changed) when the owner has no open preview or the document was replaced
    // since `generation`: a preview never reaches another document, and its revert never runs
    // on one. The new notes get their ids in `step.added`; the step's edit and written notes
    // are used up.
    bool writePreview (const void* owner, uint64_t generation, PreviewStep& step);
    // What `owner`'s preview changed so far (empty when it has none open).
    PreviewEdit previewEdit (const void* owner) const;
    // The notes `owner`'s preview added, changed in place or took out (PreviewEdit::noteIds).
    std::set<int> previewNoteIds (const void* owner) const;
    // Apply: the preview's notes stay as they are and become the document; with `withUndoStep`
    // an undo entry holding the document as Cancel would have left it is pushed first, in the
    // same change. False when the owner had no preview open (it ended with a replacement).
    bool keepPreview (const void* owner, bool withUndoStep = false);
    // Cancel: the owner's revert runs on the current notes as one change, without an undo step,
    // and the newer previews are rebased onto what it leaves (PreviewEdit::rebaseThrough): the
    // document becomes as if this preview had never opened, with the newer previews still shown
    // on top. Returns the owners of the newer previews it changed, oldest first; nothing when the
    // owner had no preview open.
    std::vector<const void*> cancelPreview (const void* owner);
    bool hasPreview (const void* owner) const;
    // The owners of the open previews, newest first: the order every bulk cancel runs in.
    std::vector<const void*> previewOwners() const;
    // The owners whose previews changed any of these notes in place, newest first; with
    // `openedBefore`, only those opened before that owner's preview.
    std::vector<const void*> previewsChanging (const std::set<int>& ids, const void* openedBefore = nullptr) const;
    // The owners whose previews changed any of these notes in place or took one out, newest first:
    // what must close before a user's edit of these notes works on the document.
    std::vector<const void*> previewsOver (const std::set<int>& ids) const;
    // The owners of the previews opened after `owner`'s that changed any of these notes in place
    // or took one out, newest first: what must go before `owner` may write over these notes.
    std::vector<const void*> newerPreviewsOver (const std::set<int>& ids, const void* owner) const;

    // The document as it is kept (saved): the current notes with every open preview reverted, the
    // current state itself when none is open. From any thread. Holds no playback list.
    SnapshotPointer documentSnapshot() const;

    // Counts the replacements of the whole note list (replaceAll, clear, undo, redo). Each ends
    // every open preview without running it: the notes a dialog captured belong to another
    // state of the document, so a dialog opened before must close without writing anything.
    uint64_t documentGeneration() const noexcept { return generation.load (std::memory_order_acquire); }

    //==============================================================================
    // Notes as a whole
    void removeNote (int id);
    std::set<int> replaceNotes (const std::set<int>& idsToRemove, NoteList& newNotes);
    void updateNote (int id, const NoteData& note); // keeps the stored id
    // Each note written over the stored note of its id, in one change; notes whose id no stored
    // note has are skipped (never added), and nothing changes when none is stored. `kind` is what
    // the writer did to the notes' curves.
    void updateNotes (const NoteList& notes, CurveChangeKind kind = CurveChangeKind::unsaid);
    void moveNote (int id, int noteNumber, double startBeat);
    void setNoteLength (int id, double lengthBeats);
    void resizeNote (int id, double lengthBeats);
    // The same, made from the note as a gesture's press found it (its id names the stored note):
    // every step of a drag gives what one move from the press to there gives, points and regions
    // alike, however many steps came before.
    // An edge dragged by the pitch curve's first or last point takes that point with it (`takes`).
    void resizeNote (const NoteData& asPressed, double lengthBeats, EdgeTakes takes = EdgeTakes::nothing);
    void trimNote (const NoteData& asPressed, double startBeat, double lengthBeats, EdgeTakes takes = EdgeTakes::nothing);
    // The note as the press found it, written back over the stored note of its id bit for bit,
    // curves and regions too: a gesture back where it began is no resize at all.
    void writeAsPressed (const NoteData& asPressed);
    // The note gives way to pieces made of it (a conversion into plain notes, a quick chop), in
    // one change: each piece gets an id of its own, in order (the ids come back). When an open
    // preview put the note in (a dialog's generated note), the pieces are that preview's own
    // notes in its place and go with its Cancel, as the note would have; otherwise they are the
    // user's. Nothing changes when the note is gone.
    std::vector<int> replaceNoteWithPieces (int id, NoteList pieces);
    // The halves of a note, as replaceNoteWithPieces gives them, but that each keeps the keys of
    // the points it kept from the note: the cut keys only the points it makes.
    std::pair<int, int> splitNote (int id, double beat);
    void setVelocity (int id, int velocity);
    void setReleaseVelocity (int id, int value);
    void setGhosted (int id, bool ghosted);
    void setNoteColours (int id, uint32_t colourA, uint32_t colourB);
    void clearNoteColours (int id);
    void setLineWidth (int id, float width);
    void setPointColour (int id, uint32_t colour);
    void clearPointColour (int id);

    //==============================================================================
    // Pitch curve
    void addPitchPoint (int id, double time, double value);
    void setPitchPoints (int id, const PointList& points);
    void movePitchPoint (int id, int index, double time, double value);
    void setPitchPointPosition (int id, int index, double time, double value);
    void deletePitchPoint (int id, int index);
    void setPitchPointHandles (int id, int index, double handleInX, double handleInY, double handleOutX, double handleOutY);
    void setPitchPointHandle (int id, int index, bool isIn, double dx, double dy);
    void setPitchPointHandlesBroken (int id, int index, bool broken); // never sets `dirty`
    void resetPitchPointHandles (int id, int index);
    int mergePitchPoints (int id, const std::vector<int>& indices);
    void shiftPitchPoints (int id, double semitones);
    bool normalizePitchOffset (int id);

    //==============================================================================
    // Expression curves
    void setExpressionPoints (int id, ExpressionKind kind, const PointList& points);

    //==============================================================================
    // LFO regions and chop settings
    void removePitchLfo (int id, int index);
    void bakePitchLfo (int id, int index);
    void removeExprLfo (int id, int index);
    void clearChop (int id);
    // The slices, as replaceNoteWithPieces gives them.
    std::set<int> bakeChop (int id);

private:
    // A note the store takes in gets its default expression curves and keys of its own for its
    // points and regions (the id is given under the lock).
    static void takeInWithoutId (NoteData& note);
    // Callers hold `lock`.
    int takeInLocked (NoteData& note);
    void commitLocked (SharedNoteList notes, bool publishToAudio = true);
    static void pushBounded (std::deque<SnapshotPointer>& stack, SnapshotPointer entry);
    static int indexOf (const SharedNoteList& notes, int id) noexcept;

    // Runs `edit` on a copy of the note and commits the copy when `edit` reports a change
    // (it returns false to change nothing, as for an index out of range).
    template <typename Edit>
    bool editNote (int id, Edit&& edit, CurveChangeKind kind = CurveChangeKind::unsaid, bool publishToAudio = true)
    {
        std::lock_guard<std::mutex> guard (lock);
        const auto& notes = current->notes;
        const int index = indexOf (notes, id);
        if (index < 0)
            return false;
        NoteData changed = *notes[(size_t) index];
        if (! edit (changed))
            return false;
        writeNoteLocked ((size_t) index, *notes[(size_t) index], std::move (changed), kind, publishToAudio);
        return true;
    }
    // Callers hold `lock`: `changed`, made from `before`, is committed over the stored note at
    // `index`, its regions kept on their points.
    void writeNoteLocked (size_t index, const NoteData& before, NoteData changed, CurveChangeKind kind,
                          bool publishToAudio = true);

    // Every change of a stored note passes here: every point of its curves and every region gets
    // a key of its own, each region end names its point, and its LFO regions stay on the points
    // they lay on in `before` (the note as stored or as a gesture's press found it, or `madeFrom`,
    // the version a preview made it from), as `kind` says the change moved them.
    static void keepRegionsOnTheirPoints (const NoteData& before, NoteData& after, const NoteData* madeFrom = nullptr,
                                          CurveChangeKind kind = CurveChangeKind::unsaid);
    // Writes what `retime` makes of `asPressed` over the stored note of its id.
    template <typename Retime>
    void retimeAsPressed (const NoteData& asPressed, Retime&& retime);

    SharedNoteList playbackOf (const SharedNoteList& notes);
    // The current state with every open preview reverted (`current` itself with none open).
    SnapshotPointer keptStateLocked() const;
    // The open previews' edits, oldest first.
    std::vector<std::shared_ptr<const PreviewEdit>> openEditsLocked() const;
    static SnapshotPointer revertedState (const SnapshotPointer& state, const std::vector<std::shared_ptr<const PreviewEdit>>& edits);
    // A replacement of the whole list: the previews end unrun and the generation moves on.
    void endPreviewsLocked();
    // Whose keys the pieces of a note carry: new ones throughout (pieces that may be copies of
    // one another), or the keys their writer gave them (a cut: each half keeps the keys of the
    // points it kept, and the points the cut made have keys of their own).
    enum class PieceKeys
    {
        anew,
        asWritten
    };
    // replaceNoteWithPieces under the lock; empty when the note is gone.
    std::vector<int> replaceWithPiecesLocked (int id, NoteList& pieces, PieceKeys keys);

    mutable std::mutex lock; // never taken by the audio thread
    SnapshotPointer current = std::make_shared<const NoteSnapshot>();
    std::deque<SnapshotPointer> undoStack;
    std::deque<SnapshotPointer> redoStack;
    int32_t nextId = 1;
    std::atomic<uint64_t> changes { 0 };
    std::atomic<uint64_t> generation { 0 };
    // The open previews in the order they were opened; an edit is replaced, never changed.
    struct OpenPreview
    {
        const void* owner;
        std::shared_ptr<const PreviewEdit> edit;
    };
    std::vector<OpenPreview> previews;
    OpenPreview* findPreviewLocked (const void* owner) noexcept;
    const OpenPreview* findPreviewLocked (const void* owner) const noexcept;
    // A state as the audio side gets it; only published states carry an index, so the undo
    // history holds none. An edit's index is patched from the one published before it.
    struct PublishedState
    {
        PublishedState (SnapshotPointer state, const PublishedState* previous)
            : snapshot (std::move (state)),
              index (previous != nullptr ? PlaybackIndex (NoteSequence (snapshot->playback), NoteSequence (previous->snapshot->playback), previous->index)
                                         : PlaybackIndex (NoteSequence (snapshot->playback)))
        {
        }

        SnapshotPointer snapshot;
        PlaybackIndex index;
    };
    LatestHandOver<PublishedState> handOver;
    std::shared_ptr<const PublishedState> lastPublished; // keeps its notes, so they can be compared

    // Slices of chopped notes, kept while their note is unchanged (a note's pointer changes
    // with every edit of it). The note is held so its address cannot be reused.
    std::map<const NoteData*, std::pair<SharedNote, SharedNoteList>> sliceCache;
    // The ids the slices play under, kept from one playback list to the next.
    ChopSliceIds sliceIds;
};
