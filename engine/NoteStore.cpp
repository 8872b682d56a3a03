/*
 * Keeps the notes as an immutable snapshot that readers can hold while edits go on. An edit copies
 * the list of shared note pointers under one mutex, puts new notes in place of the changed ones
 * and ends in commitLocked, which builds the next snapshot, counts the change and, unless told not
 * to, hands it to the audio side. Open previews write straight into these notes and keep an edit
 * that can take their writes back; undo entries and the document's snapshot are states with those
 * edits reverted. Methods ending in Locked need the mutex held already, and since it is not
 * recursive they must not call the public ones.
 */
#include "engine/NoteStore.h"

#include "engine/ChopExpansion.h"
#include "engine/Curves.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/NoteEquality.h"
#include "engine/NoteSplitting.h"
#include "engine/NoteStoreEditing.h"

#include <algorithm>
#include <unordered_map>

namespace
{
// Where the last of the notes ends, in beats (0 with none).
double endBeatOf (const SharedNoteList& notes) noexcept
{
    // Starting from 0 also covers notes that all end before beat 0. Notes at 0 lasting 4 and at 3
    // lasting 2 give 5, whatever their order in the list.
    double end = 0.0;
    for (const auto& note : notes)
        end = std::max (end, note->startBeat + note->lengthBeats);
    return end;
}

// Where each id stands in `notes` (the first note of the id).
std::unordered_map<int, size_t> indexById (const SharedNoteList& notes)
{
    std::unordered_map<int, size_t> index;
    index.reserve (notes.size());
    // emplace leaves an id already present alone, so with duplicate ids the first note wins here
    // as it does in indexOf.
    for (size_t i = 0; i < notes.size(); ++i)
        index.emplace (notes[i]->id, i);
    return index;
}

// Each of `written` takes the place of the note of its id in `notes`; those whose id is not
// there are skipped. True when any took a place.
bool writeOverIds (SharedNoteList& notes, std::vector<SharedNote> written)
{
    if (written.empty())
        return false;
    // One index serves the whole loop: notes are replaced in their slots and keep their ids, so no
    // position shifts. Should `written` hold an id twice, the later one stays.
    const auto stored = indexById (notes);

    bool wrote = false;
    for (auto& note : written)
        if (const auto found = stored.find (note->id); found != stored.end())
        {
            notes[found->second] = std::move (note);
            wrote = true;
        }
    return wrote;
}

// Removes the open preview of `owner`, if any.
template <typename Previews>
void erasePreviewOf (Previews& previews, const void* owner)
{
    // The owner is compared by address alone and not looked into, so it serves purely as a key.
    previews.erase (std::remove_if (previews.begin(), previews.end(), [owner] (const auto& p) { return p.owner == owner; }),
                    previews.end());
}
} // namespace

// Copies every note by value, so the caller may change the result without touching the snapshot it
// came from.
NoteList toNoteList (const SharedNoteList& notes)
{
    NoteList out;
    out.reserve (notes.size());
    for (const auto& note : notes)
        out.push_back (*note);
    return out;
}

int NoteStore::indexOf (const SharedNoteList& notes, int id) noexcept
{
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i]->id == id)
            return (int) i;
    return -1;
}

// Touches nothing but the note passed in, so it may run before the lock is taken, as replaceAll
// and writePreview do. The points are keyed before the region ends because the ends name points by
// those keys.
void NoteStore::takeInWithoutId (NoteData& note)
{
    applyDefaultExpressionCurves (note);
    keyPointsAnew (note);
    keyLfoRegions (note);
    keyRegionEnds (note);
}

// Needs the lock for nextId. Any id the note came with is overwritten.
int NoteStore::takeInLocked (NoteData& note)
{
    note.id = nextId++;
    takeInWithoutId (note);
    return note.id;
}

// `before` is the note whose keys and regions the change is measured from, `after` the changed
// note, altered in place. `madeFrom` is passed by previews, which hand over the note their edit
// kept, and is null for other changes. The region ends are keyed last, once points and regions are
// settled.
void NoteStore::keepRegionsOnTheirPoints (const NoteData& before, NoteData& after, const NoteData* madeFrom, CurveChangeKind kind)
{
    keyPointsFrom (before, after);
    keepLfoRegionsOnTheirPoints (before, after, madeFrom, kind);
    keyLfoRegions (after);
    keyRegionEnds (after);
}

// `index` must be a valid position in the current list. `before` need not be the stored note: the
// drag methods pass the note as it was pressed.
void NoteStore::writeNoteLocked (size_t index, const NoteData& before, NoteData changed, CurveChangeKind kind, bool publishToAudio)
{
    keepRegionsOnTheirPoints (before, changed, nullptr, kind);
    // Copies pointers, not notes: the unchanged notes are shared with the old snapshot, which
    // stays intact for whoever still holds it.
    SharedNoteList next = current->notes;
    next[index] = std::make_shared<const NoteData> (std::move (changed));
    commitLocked (std::move (next), publishToAudio);
}

// Drops the oldest entries once the stack is over its bound: with room for three, pushing d on a,
// b, c leaves b, c, d.
void NoteStore::pushBounded (std::deque<SnapshotPointer>& stack, SnapshotPointer entry)
{
    stack.push_back (std::move (entry));
    while (stack.size() > maxHistory)
        stack.pop_front();
}

// Gives the list to be played: each chopped note is replaced, at its own place, by its slices, the
// others being shared as they are. It changes sliceCache and sliceIds, so it needs the lock.
SharedNoteList NoteStore::playbackOf (const SharedNoteList& notes)
{
    // Counted ahead because beginList wants the total before the first block of ids is asked for,
    // and because a list without slices can be returned as it stands.
    size_t slicesInList = 0;
    for (const auto& note : notes)
        slicesInList += chopSliceCount (*note);

    if (slicesInList == 0)
    {
        // With no chopped note left, the cached slices would only hold memory, so they are let go.
        sliceCache.clear();
        sliceIds.beginList (0);
        sliceIds.endList();
        return notes;
    }

    // Slices built under ids that were given up must be built again.
    if (sliceIds.beginList (slicesInList))
        sliceCache.clear();

    // Cut once per change of a chopped note, not per state: a drag elsewhere reuses them.
    decltype (sliceCache) kept;
    // Gathers the entries this list uses. It replaces the cache at the end, so slices of notes
    // since deleted or edited are released.
    SharedNoteList playback;
    playback.reserve (notes.size() + slicesInList);
    for (const auto& note : notes)
    {
        const auto count = chopSliceCount (*note);
        if (count == 0)
        {
            playback.push_back (note);
            continue;
        }

        // Asked for a cached note too, so that its block of ids is kept; it is the same block
        // the cached slices were built under, as the note is unchanged.
        const auto firstId = sliceIds.firstSliceId (note->id, count);
        // Looked up by the note's address: an edit makes a new note object and so misses, while an
        // untouched note is found whatever else changed.
        auto found = sliceCache.find (note.get());
        if (found == sliceCache.end())
        {
            SharedNoteList slices;
            slices.reserve (count);
            for (size_t i = 0; i < count; ++i)
            {
                NoteData slice;
                // Slice ids count down from the block's first: three slices from F get F, F - 1
                // and F - 2. The subtraction is done in 64 bits and narrowed afterwards.
                buildChopSlice (*note, i, (int32_t) (firstId - (int64_t) i), slice);
                slices.push_back (std::make_shared<const NoteData> (std::move (slice)));
            }
            // The entry holds the note itself beside its slices. That keeps the note alive, so its
            // address, which is the key, cannot pass to another note while the entry exists.
            found = sliceCache.emplace (note.get(), std::make_pair (note, std::move (slices))).first;
        }
        playback.insert (playback.end(), found->second.second.begin(), found->second.second.end());
        kept.insert (*found);
    }
    sliceIds.endList();
    sliceCache = std::move (kept);
    return playback;
}

// The way every new state becomes current. Needs the lock, since it replaces `current` and uses
// the slice cache.
void NoteStore::commitLocked (SharedNoteList notes, bool publishToAudio)
{
    auto next = std::make_shared<NoteSnapshot>();
    next->playback = playbackOf (notes);
    next->endBeat = endBeatOf (notes);
    // Moved last: the playback list and the end beat above are worked out from `notes`, which is
    // empty or unspecified after this.
    next->notes = std::move (notes);

    current = std::move (next);
    changes.fetch_add (1, std::memory_order_acq_rel);
    // A commit held back from the audio side still becomes current and is counted. The next one
    // that publishes hands over the whole current snapshot, and with it the change held back.
    if (publishToAudio)
    {
        lastPublished = std::make_shared<const PublishedState> (current, lastPublished.get());
        handOver.publish (lastPublished);
    }
}

// Appends the note and returns its new id. Like the other edits here it leaves no undo entry: the
// caller calls pushUndoSnapshot first if the step is to be undone.
int NoteStore::addNote (NoteData note)
{
    std::lock_guard<std::mutex> guard (lock);
    const int id = takeInLocked (note);
    auto next = current->notes;
    next.push_back (std::make_shared<const NoteData> (std::move (note)));
    commitLocked (std::move (next));
    return id;
}

int NoteStore::createNote (int noteNumber, double startBeat, double lengthBeats)
{
    NoteData note;
    note.noteNumber = noteNumber;
    note.startBeat = startBeat;
    note.lengthBeats = lengthBeats;
    return addNote (std::move (note));
}

// Takes the lock just long enough to copy a pointer. The result includes what open previews have
// written; documentSnapshot gives the state without them.
SnapshotPointer NoteStore::snapshot() const
{
    std::lock_guard<std::mutex> guard (lock);
    return current;
}

NoteList NoteStore::getNotes() const
{
    NoteList out;
    getNotes (out);
    return out;
}

void NoteStore::getNotes (NoteList& out) const
{
    // Copied outside the lock: the snapshot cannot change under us.
    out = toNoteList (snapshot()->notes);
}

// The returned note outlives later edits and removal, but shows the state at the time of the call.
// Null when the id is unknown.
SharedNote NoteStore::findNote (int id) const
{
    std::lock_guard<std::mutex> guard (lock);
    const int index = indexOf (current->notes, id);
    return index >= 0 ? current->notes[(size_t) index] : nullptr;
}

// Leaves the undo and redo stacks as they are, so an entry pushed beforehand can bring the notes
// back.
void NoteStore::clear()
{
    std::lock_guard<std::mutex> guard (lock);
    endPreviewsLocked();
    commitLocked ({});
}

void NoteStore::replaceAll (NoteList newNotes)
{
    // Built before the lock is taken: only the ids need it.
    SharedNoteList next;
    next.reserve (newNotes.size());
    for (auto& note : newNotes)
    {
        takeInWithoutId (note);
    }

    std::lock_guard<std::mutex> guard (lock);
    // Previews end before the new list goes in: their edits describe notes that are about to
    // vanish, and reverting them on the new list would mix the two.
    endPreviewsLocked();
    for (auto& note : newNotes)
    {
        // Ids the notes came with are not kept; each takes the next free one in the order of the
        // list.
        note.id = nextId++;
        next.push_back (std::make_shared<const NoteData> (std::move (note)));
    }
    commitLocked (std::move (next));
}

// The audio side's way in. It does not take the mutex, which other threads hold while they copy
// lists and build slices. `changed` may be null.
const NoteSnapshot* NoteStore::takeLatest (bool* changed) noexcept
{
    // Told by the hand-over itself, not by comparing addresses: a new state may be built where
    // a freed one was.
    const bool tookNewer = handOver.update();
    if (changed != nullptr)
        *changed = tookNewer;
    return audioSideSnapshot();
}

// Called before an edit, to keep the state it will change. Open previews are left out of the
// entry, and the redo states go, as they followed from a history now departed from. The returned
// entry is the token for withdrawing the step.
SnapshotPointer NoteStore::pushUndoSnapshot()
{
    std::lock_guard<std::mutex> guard (lock);
    auto entry = keptStateLocked();
    pushBounded (undoStack, entry);
    redoStack.clear();
    return entry;
}

// Removes the entry only while it is on top, so an undo step pushed later is not lost by mistake.
// Entries are told apart by pointer, not by content. The redo states cleared by the push do not
// come back.
bool NoteStore::withdrawUndoSnapshot (const SnapshotPointer& entry)
{
    std::lock_guard<std::mutex> guard (lock);
    if (entry == nullptr || undoStack.empty() || undoStack.back() != entry)
        return false;
    undoStack.pop_back();
    return true;
}

// Withdraws the step when the edit it was pushed for came to nothing. The current notes are
// compared as they stand, open previews' writes included.
bool NoteStore::withdrawUndoSnapshotIfUnchanged (const SnapshotPointer& entry)
{
    std::lock_guard<std::mutex> guard (lock);
    if (entry == nullptr || undoStack.empty() || undoStack.back() != entry)
        return false;
    const auto& now = current->notes;
    const auto& was = entry->notes;
    // Both ends are given, so lists of different length count as different. Equal pointers settle
    // most notes at once when few have changed; only the others are compared by content, and the
    // order counts too.
    if (! std::equal (now.begin(), now.end(), was.begin(), was.end(),
                      [] (const SharedNote& a, const SharedNote& b) { return a == b || Exactly::same (*a, *b); }))
        return false;
    undoStack.pop_back();
    return true;
}

size_t NoteStore::redoDepth() const
{
    std::lock_guard<std::mutex> guard (lock);
    return redoStack.size();
}

size_t NoteStore::undoDepth() const
{
    std::lock_guard<std::mutex> guard (lock);
    return undoStack.size();
}

// Takes no lock itself: undoDepth does, and locking the mutex twice on one thread would be
// undefined.
bool NoteStore::canUndo() const
{
    return undoDepth() != 0;
}

bool NoteStore::canRedo() const
{
    return redoDepth() != 0;
}

// With A, B on the undo stack and C current, undo makes B's notes current and leaves A to undo and
// C to redo. Nothing happens on an empty stack.
void NoteStore::undo()
{
    std::lock_guard<std::mutex> guard (lock);
    if (undoStack.empty())
        return;

    // Must come before endPreviewsLocked: once the previews are forgotten, their writes could no
    // longer be taken out of the state kept for redo.
    pushBounded (redoStack, keptStateLocked());
    auto restored = std::move (undoStack.back());
    undoStack.pop_back();
    endPreviewsLocked();
    // Commits the notes rather than the old snapshot itself, as a state made by revertedState has
    // no playback list; commitLocked builds one.
    commitLocked (restored->notes);
}

// The mirror of undo, with the same order of steps. The undo stack is bounded here too, so its
// oldest entry may drop out.
void NoteStore::redo()
{
    std::lock_guard<std::mutex> guard (lock);
    if (redoStack.empty())
        return;

    pushBounded (undoStack, keptStateLocked());
    auto restored = std::move (redoStack.back());
    redoStack.pop_back();
    endPreviewsLocked();
    commitLocked (restored->notes);
}

//==============================================================================
SnapshotPointer NoteStore::revertedState (const SnapshotPointer& state, const std::vector<std::shared_ptr<const PreviewEdit>>& edits)
{
    // Without edits the same pointer goes out, so nothing is copied. withdrawUndoSnapshot
    // therefore may meet one pointer pushed twice, and takes off just the top one.
    if (edits.empty())
        return state;
    auto notes = state->notes;
    // The newest preview first: each takes back only what it wrote over the ones before it.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it)
        (*it)->revert (notes);
    // Only the notes and their end are filled in. A state built here is for keeping or saving and
    // must go through commitLocked to be played.
    auto kept = std::make_shared<NoteSnapshot>();
    kept->endBeat = endBeatOf (notes);
    kept->notes = std::move (notes);
    return kept;
}

// Oldest preview first, the order in which revertedState expects them. The edits are shared, not
// copied: a change to a preview puts a new edit in place of the old one, so these can be read
// after the lock is released.
std::vector<std::shared_ptr<const PreviewEdit>> NoteStore::openEditsLocked() const
{
    std::vector<std::shared_ptr<const PreviewEdit>> edits;
    edits.reserve (previews.size());
    for (const auto& preview : previews)
        edits.push_back (preview.edit);
    return edits;
}

SnapshotPointer NoteStore::keptStateLocked() const
{
    return revertedState (current, openEditsLocked());
}

// Forgets the previews without taking their writes back, so the caller has to commit a whole new
// list afterwards, as clear, replaceAll, undo and redo do.
void NoteStore::endPreviewsLocked()
{
    previews.clear();
    // Owners that remember the old number are turned away by openPreview and writePreview from
    // here on.
    generation.fetch_add (1, std::memory_order_acq_rel);
}

// Swaps the note for its pieces in one commit and returns their new ids in the order of `pieces`,
// whose elements are moved from. The pieces go to the end of the list.
std::vector<int> NoteStore::replaceWithPiecesLocked (int id, NoteList& pieces, PieceKeys keys)
{
    // Tested before any id is used up. bakeChop relies on it, since the note may have been removed
    // while its slices were being built.
    if (indexOf (current->notes, id) < 0)
        return {};
    std::vector<int> ids;
    auto next = current->notes;
    next.erase (std::remove_if (next.begin(), next.end(), [id] (const SharedNote& n) { return n->id == id; }), next.end());
    for (auto& piece : pieces)
    {
        piece.id = nextId++;
        if (keys == PieceKeys::anew)
            keyPointsAnew (piece);
        keyRegionEnds (piece);
        ids.push_back (piece.id);
        next.push_back (std::make_shared<const NoteData> (std::move (piece)));
    }

    // A preview's own note cut into pieces: the pieces are that preview's in its place.
    for (auto& preview : previews)
        if (preview.edit->added.count (id) != 0)
        {
            // The edit is copied and replaced, not altered, because documentSnapshot may be
            // reading the old one outside the lock.
            auto edit = std::make_shared<PreviewEdit> (*preview.edit);
            edit->added.erase (id);
            edit->added.insert (ids.begin(), ids.end());
            preview.edit = std::move (edit);
        }
    commitLocked (std::move (next));
    return ids;
}

std::vector<int> NoteStore::replaceNoteWithPieces (int id, NoteList pieces)
{
    std::lock_guard<std::mutex> guard (lock);
    return replaceWithPiecesLocked (id, pieces, PieceKeys::anew);
}

NoteStore::OpenPreview* NoteStore::findPreviewLocked (const void* owner) noexcept
{
    for (auto& preview : previews)
        if (preview.owner == owner)
            return &preview;
    return nullptr;
}

// Shares the loop of the version above. The cast is sound because that loop writes nothing.
const NoteStore::OpenPreview* NoteStore::findPreviewLocked (const void* owner) const noexcept
{
    return const_cast<NoteStore&> (*this).findPreviewLocked (owner);
}

// An owner has at most one preview. An earlier one is forgotten with its writes left in the notes,
// even when the new one is then refused.
bool NoteStore::openPreview (const void* owner, uint64_t documentGenerationOpenedOn)
{
    std::lock_guard<std::mutex> guard (lock);
    erasePreviewOf (previews, owner);
    // If the owner read generation 7 and an undo has since raised it to 8, what it prepared is
    // based on notes no longer current.
    if (documentGenerationOpenedOn != generation.load (std::memory_order_acquire))
        return false;
    // Added at the end, so the list runs from oldest to newest. Reverting, cancelling and the
    // queries below count on that order.
    previews.push_back ({ owner, std::make_shared<const PreviewEdit>() });
    return true;
}

// Writes one step of an open preview. `step.edit` replaces the preview's edit whole, so it must
// cover everything since the preview opened, not just this step. The step's edit and written notes
// are moved from even when the result is false; its added notes stay with the caller.
bool NoteStore::writePreview (const void* owner, uint64_t documentGenerationOpenedOn, PreviewStep& step)
{
    // Made before the lock is taken: a step of many notes should not hold up a host's save.
    auto edit = std::make_shared<PreviewEdit> (std::move (step.edit));
    std::vector<SharedNote> written;
    written.reserve (step.written.size());
    for (auto& note : step.written)
        written.push_back (std::make_shared<const NoteData> (std::move (note)));
    for (auto& note : step.added)
    {
        takeInWithoutId (note);
    }

    std::lock_guard<std::mutex> guard (lock);
    auto* preview = findPreviewLocked (owner);
    if (preview == nullptr || documentGenerationOpenedOn != generation.load (std::memory_order_acquire))
        return false;

    // A preview's notes keep their regions on their points as every other change does; what the
    // edit remembers as written is what the store holds.
    const auto stored = indexById (current->notes);
    for (auto& note : written)
        if (const auto found = stored.find (note->id); found != stored.end())
        {
            // A written note is const once shared, so it is settled on a copy that then takes its
            // place.
            NoteData settled = *note;
            const auto changed = edit->changed.find (settled.id);
            keepRegionsOnTheirPoints (*current->notes[found->second], settled,
                                      changed != edit->changed.end() ? &changed->second.kept : nullptr, step.kind);
            if (changed != edit->changed.end())
                changed->second.written = settled;
            note = std::make_shared<const NoteData> (std::move (settled));
        }

    // The removal comes first because writeOverIds indexes the list it is given: positions found
    // earlier would be off once notes had left.
    auto next = current->notes;
    PreviewReverts::removeNotes (next, step.removed);
    writeOverIds (next, std::move (written));
    for (auto& note : step.added)
    {
        // The id is set on the caller's element, and the note is copied rather than moved, so the
        // caller can read the new ids from the step.
        note.id = nextId++;
        edit->added.insert (note.id);
        next.push_back (std::make_shared<const NoteData> (note));
    }
    preview->edit = std::move (edit);
    commitLocked (std::move (next));
    return true;
}

PreviewEdit NoteStore::previewEdit (const void* owner) const
{
    std::lock_guard<std::mutex> guard (lock);
    const auto* preview = findPreviewLocked (owner);
    return preview != nullptr ? *preview->edit : PreviewEdit {};
}

std::set<int> NoteStore::previewNoteIds (const void* owner) const
{
    std::lock_guard<std::mutex> guard (lock);
    const auto* preview = findPreviewLocked (owner);
    return preview != nullptr ? preview->edit->noteIds() : std::set<int> {};
}

// The preview's notes are already in the current state, so keeping it means just forgetting how to
// take it back. Nothing is committed.
bool NoteStore::keepPreview (const void* owner, bool withUndoStep)
{
    std::lock_guard<std::mutex> guard (lock);
    if (findPreviewLocked (owner) == nullptr)
        return false;
    if (withUndoStep)
    {
        // Pushed while the preview is still open, so that the entry is the state without its
        // writes. After the erase below, it would include them.
        pushBounded (undoStack, keptStateLocked());
        redoStack.clear();
    }
    erasePreviewOf (previews, owner);
    return true;
}

// Takes one preview's writes back and leaves the others open. Returns the owners of newer previews
// whose edits had to be adjusted.
std::vector<const void*> NoteStore::cancelPreview (const void* owner)
{
    std::lock_guard<std::mutex> guard (lock);
    const auto found = std::find_if (previews.begin(), previews.end(), [owner] (const OpenPreview& p) { return p.owner == owner; });
    if (found == previews.end())
        return {};
    // A shared pointer of its own, as the erase below destroys the list's one while the edit is
    // still needed.
    const auto cancelled = found->edit;
    // The iterator is invalid after the erase, the position is not: with A, B, C open and B
    // cancelled, it is 1, where C now stands. A, being older, needs no adjusting.
    const auto index = (size_t) (found - previews.begin());
    previews.erase (found);

    auto notes = current->notes;
    cancelled->revert (notes);

    // The newer previews now stand on the notes as the cancelled one's Cancel leaves them.
    std::vector<const void*> rebased;
    for (size_t i = index; i < previews.size(); ++i)
    {
        auto edit = std::make_shared<PreviewEdit> (*previews[i].edit);
        // Worked on a copy, which takes the old edit's place only when something in it changed.
        if (edit->rebaseThrough (*cancelled))
        {
            previews[i].edit = std::move (edit);
            rebased.push_back (previews[i].owner);
        }
    }
    commitLocked (std::move (notes));
    return rebased;
}

bool NoteStore::hasPreview (const void* owner) const
{
    std::lock_guard<std::mutex> guard (lock);
    return findPreviewLocked (owner) != nullptr;
}

std::vector<const void*> NoteStore::previewOwners() const
{
    std::lock_guard<std::mutex> guard (lock);
    std::vector<const void*> owners;
    for (auto it = previews.rbegin(); it != previews.rend(); ++it)
        owners.push_back (it->owner);
    return owners;
}

// Newest first. With `openedBefore` given, only previews older than that owner's are looked at:
// with A, B, C open and B given, just A. An owner without a preview gives an empty list.
std::vector<const void*> NoteStore::previewsChanging (const std::set<int>& ids, const void* openedBefore) const
{
    std::lock_guard<std::mutex> guard (lock);
    std::vector<const void*> owners;
    auto it = previews.rbegin();
    if (openedBefore != nullptr)
    {
        while (it != previews.rend() && it->owner != openedBefore)
            ++it;
        if (it == previews.rend())
            return owners;
        ++it;
    }
    for (; it != previews.rend(); ++it)
        if (std::any_of (ids.begin(), ids.end(), [&it] (int id) { return it->edit->changesInPlace (id); }))
            owners.push_back (it->owner);
    return owners;
}

// Unlike previewsChanging, this also counts previews that take one of the notes out.
std::vector<const void*> NoteStore::previewsOver (const std::set<int>& ids) const
{
    std::lock_guard<std::mutex> guard (lock);
    std::vector<const void*> owners;
    for (auto it = previews.rbegin(); it != previews.rend(); ++it)
        if (std::any_of (ids.begin(), ids.end(), [&it] (int id) { return it->edit->changesOrTakesOut (id); }))
            owners.push_back (it->owner);
    return owners;
}

std::vector<const void*> NoteStore::newerPreviewsOver (const std::set<int>& ids, const void* owner) const
{
    std::lock_guard<std::mutex> guard (lock);
    std::vector<const void*> owners;
    // The loop below has no test for the end of the list and stops at the owner, so the owner must
    // be known to be there.
    if (findPreviewLocked (owner) == nullptr)
        return owners;
    for (auto it = previews.rbegin(); it->owner != owner; ++it)
        if (std::any_of (ids.begin(), ids.end(), [&it] (int id) { return it->edit->changesOrTakesOut (id); }))
            owners.push_back (it->owner);
    return owners;
}

SnapshotPointer NoteStore::documentSnapshot() const
{
    SnapshotPointer state;
    std::vector<std::shared_ptr<const PreviewEdit>> edits;
    {
        // State and edits are copied under one lock, so they belong together. Edits fetched later
        // could revert writes this state does not hold.
        std::lock_guard<std::mutex> guard (lock);
        state = current;
        edits = openEditsLocked();
    }
    // Run outside the lock: the edits are values no one changes, and a save on a host's thread
    // should not hold up the message thread's edits.
    return revertedState (state, edits);
}

//==============================================================================
// Editing operations on single notes. Every one finds the first note with the id under the
// lock; an unknown id or an index outside its list changes nothing and publishes nothing.

namespace
{
// The sign is tested before the cast, which would turn -1 into a huge number. For a size of 3,
// indices 0 to 2 pass.
inline bool validIndex (int index, size_t size) noexcept
{
    return index >= 0 && static_cast<size_t> (index) < size;
}
} // namespace

void NoteStore::removeNote (int id)
{
    std::lock_guard<std::mutex> guard (lock);
    auto next = current->notes;
    next.erase (std::remove_if (next.begin(), next.end(), [id] (const SharedNote& n) { return n->id == id; }),
                next.end());
    commitLocked (std::move (next));
}

// Removal and addition share one commit, so no reader gets a state with the old notes gone and the
// new ones not yet there.
std::set<int> NoteStore::replaceNotes (const std::set<int>& idsToRemove, NoteList& newNotes)
{
    std::set<int> newIds;
    std::lock_guard<std::mutex> guard (lock);

    auto next = current->notes;
    next.erase (std::remove_if (next.begin(), next.end(),
                                [&] (const SharedNote& n) { return idsToRemove.count (n->id) > 0; }),
                next.end());

    // The caller's elements receive their ids and default curves too, so it can keep tracking them.
    for (auto& note : newNotes)
    {
        newIds.insert (takeInLocked (note));
        next.push_back (std::make_shared<const NoteData> (note));
    }

    commitLocked (std::move (next));
    return newIds;
}

void NoteStore::updateNote (int id, const NoteData& note)
{
    editNote (id, [&] (NoteData& stored)
    {
        stored = note;
        // The assignment above brought the id of `note` along; the stored note must keep its own,
        // or later lookups would miss it.
        stored.id = id;
        return true;
    });
}

// All the notes go in with one commit, and ids not in the store are skipped. If none is found,
// nothing is committed.
void NoteStore::updateNotes (const NoteList& notes, CurveChangeKind kind)
{
    if (notes.empty())
        return;
    std::lock_guard<std::mutex> guard (lock);
    std::vector<SharedNote> written;
    written.reserve (notes.size());
    const auto stored = indexById (current->notes);
    for (const auto& note : notes)
        if (const auto found = stored.find (note.id); found != stored.end())
        {
            NoteData settled = note;
            keepRegionsOnTheirPoints (*current->notes[found->second], settled, nullptr, kind);
            written.push_back (std::make_shared<const NoteData> (std::move (settled)));
        }

    auto next = current->notes;
    if (writeOverIds (next, std::move (written)))
        commitLocked (std::move (next));
}

void NoteStore::moveNote (int id, int noteNumber, double startBeat)
{
    editNote (id, [&] (NoteData& n)
    {
        n.noteNumber = std::clamp (noteNumber, 0, 127);
        // Written as a comparison so that a NaN, for which it is false, becomes 0 like a negative
        // start.
        n.startBeat = startBeat > 0.0 ? startBeat : 0.0;
        return true;
    }, CurveChangeKind::move);
}

// Holds the length to at least 1/64 beat (0.015625). The curves' point times are not touched here,
// whereas resizeNote has resizeKeepingBeats deal with the content.
void NoteStore::setNoteLength (int id, double lengthBeats)
{
    editNote (id, [&] (NoteData& n)
    {
        n.lengthBeats = std::max (lengthBeats, 1.0 / 64.0);
        return true;
    }, CurveChangeKind::move);
}

void NoteStore::resizeNote (int id, double lengthBeats)
{
    editNote (id, [&] (NoteData& n) { resizeKeepingBeats (n, lengthBeats); return true; }, CurveChangeKind::trim);
}

// Each step of a drag is worked out from the note as pressed, not from the step before. A note of
// 4 beats dragged to 1 and back to 3 thus regains what lay between 1 and 3. The result replaces
// the stored note whole.
template <typename Retime>
void NoteStore::retimeAsPressed (const NoteData& asPressed, Retime&& retime)
{
    std::lock_guard<std::mutex> guard (lock);
    const int index = indexOf (current->notes, asPressed.id);
    if (index < 0)
        return;
    // Every region from the note as pressed, whatever the steps before this one made of it (its
    // points carry the stored note's keys, the pressed note's being the same).
    writeNoteLocked ((size_t) index, asPressed, retime (asPressed), CurveChangeKind::trim);
}

void NoteStore::trimNote (const NoteData& asPressed, double startBeat, double lengthBeats, EdgeTakes takes)
{
    retimeAsPressed (asPressed, [&] (const NoteData& n) { return trimmedKeepingBeats (n, startBeat, lengthBeats, takes); });
}

void NoteStore::resizeNote (const NoteData& asPressed, double lengthBeats, EdgeTakes takes)
{
    retimeAsPressed (asPressed, [&] (const NoteData& n) { return resizedKeepingBeats (n, lengthBeats, takes); });
}

// Puts the pressed note back, as when a drag returns to where it began. If the stored note is
// already exactly that, nothing is committed.
void NoteStore::writeAsPressed (const NoteData& asPressed)
{
    std::lock_guard<std::mutex> guard (lock);
    const int index = indexOf (current->notes, asPressed.id);
    if (index < 0 || Exactly::same (*current->notes[(size_t) index], asPressed))
        return;
    // Made from itself, the region rule has nothing to move: the copy goes in as it is.
    writeNoteLocked ((size_t) index, asPressed, asPressed, CurveChangeKind::trim);
}

// Returns the ids of the left and right halves, or -1 for both when the note is unknown or the cut
// is refused; the store is then unchanged.
std::pair<int, int> NoteStore::splitNote (int id, double beat)
{
    std::lock_guard<std::mutex> guard (lock);
    const int index = indexOf (current->notes, id);
    if (index < 0)
        return { -1, -1 };

    NoteList halves (2);
    if (! splitNoteAtBeat (*current->notes[(size_t) index], beat, halves[0], halves[1]))
        return { -1, -1 };
    // The points keep the keys splitNoteAtBeat gave them, as the regions name their ends by these.
    // Two ids are sure to come back: the note was found above under this same lock.
    const auto ids = replaceWithPiecesLocked (id, halves, PieceKeys::asWritten);
    return { ids[0], ids[1] };
}

// Held to 1 to 127, as a MIDI note-on with velocity 0 means note-off. A release velocity may be 0.
void NoteStore::setVelocity (int id, int velocity)
{
    editNote (id, [&] (NoteData& n) { n.velocity = std::clamp (velocity, 1, 127); return true; });
}

void NoteStore::setReleaseVelocity (int id, int value)
{
    editNote (id, [&] (NoteData& n) { n.releaseVelocity = std::clamp (value, 0, 127); return true; });
}

void NoteStore::setGhosted (int id, bool ghosted)
{
    editNote (id, [&] (NoteData& n) { n.ghosted = ghosted; return true; });
}

void NoteStore::setNoteColours (int id, uint32_t colourA, uint32_t colourB)
{
    editNote (id, [&] (NoteData& n)
    {
        n.colourA = colourA;
        n.colourB = colourB;
        n.customColour = true;
        return true;
    });
}

// Drops the flag alone; the two colour values stay in the note.
void NoteStore::clearNoteColours (int id)
{
    editNote (id, [] (NoteData& n) { n.customColour = false; return true; });
}

void NoteStore::setLineWidth (int id, float width)
{
    editNote (id, [&] (NoteData& n) { n.lineWidth = width; return true; });
}

void NoteStore::setPointColour (int id, uint32_t colour)
{
    editNote (id, [&] (NoteData& n)
    {
        n.pointColour = colour;
        n.customPointColour = true;
        return true;
    });
}

void NoteStore::clearPointColour (int id)
{
    editNote (id, [] (NoteData& n) { n.customPointColour = false; return true; });
}

//==============================================================================
void NoteStore::addPitchPoint (int id, double time, double value)
{
    editNote (id, [&] (NoteData& n)
    {
        n.pitchPoints.push_back (plainPoint (time, value));
        // The new point was put at the end, whatever its time. After sorting, the points behind it
        // have moved up one index, so indices held by a caller may be out of date.
        sortPointsByTime (n.pitchPoints);
        return true;
    });
}

void NoteStore::setPitchPoints (int id, const PointList& points)
{
    editNote (id, [&] (NoteData& n)
    {
        n.pitchPoints = points;
        sortPointsByTime (n.pitchPoints);
        return true;
    });
}

void NoteStore::movePitchPoint (int id, int index, double time, double value)
{
    editNote (id, [&] (NoteData& n)
    {
        if (! validIndex (index, n.pitchPoints.size()))
            return false;
        auto& p = n.pitchPoints[static_cast<size_t> (index)];
        // Held between its neighbours, so a dragged point cannot pass them and its index goes on
        // naming it.
        p.time = limitTimeToNeighbours (n.pitchPoints, static_cast<size_t> (index), time);
        p.value = value;
        return true;
    });
}

void NoteStore::setPitchPointPosition (int id, int index, double time, double value)
{
    editNote (id, [&] (NoteData& n)
    {
        if (! validIndex (index, n.pitchPoints.size()))
            return false;
        auto& p = n.pitchPoints[static_cast<size_t> (index)];
        // Held to the note's own range but not to the neighbours, and the list is not sorted
        // again: keeping the times in order is left to the caller.
        p.time = clampUnit (time);
        p.value = value;
        return true;
    });
}

void NoteStore::deletePitchPoint (int id, int index)
{
    editNote (id, [&] (NoteData& n)
    {
        if (! validIndex (index, n.pitchPoints.size()))
            return false;
        n.pitchPoints.erase (n.pitchPoints.begin() + index);
        return true;
    });
}

void NoteStore::setPitchPointHandles (int id, int index, double handleInX, double handleInY,
                                      double handleOutX, double handleOutY)
{
    editNote (id, [&] (NoteData& n)
    {
        if (! validIndex (index, n.pitchPoints.size()))
            return false;
        auto& p = n.pitchPoints[static_cast<size_t> (index)];
        p.handleInX = handleInX;
        p.handleInY = handleInY;
        p.handleOutX = handleOutX;
        p.handleOutY = handleOutY;
        return true;
    });
}

void NoteStore::setPitchPointHandle (int id, int index, bool isIn, double dx, double dy)
{
    editNote (id, [&] (NoteData& n)
    {
        if (! validIndex (index, n.pitchPoints.size()))
            return false;
        // Each conditional below picks the field itself, not a copy, so the assignment lands in
        // the point.
        auto& p = n.pitchPoints[static_cast<size_t> (index)];
        (isIn ? p.handleInX : p.handleOutX) = dx;
        (isIn ? p.handleInY : p.handleOutY) = dy;
        return true;
    });
}

void NoteStore::setPitchPointHandlesBroken (int id, int index, bool broken)
{
    // The flag only matters to the point tools, so the audio thread is not handed a new state.
    editNote (id, [&] (NoteData& n)
    {
        if (! validIndex (index, n.pitchPoints.size()))
            return false;
        n.pitchPoints[static_cast<size_t> (index)].handlesBroken = broken;
        return true;
    }, CurveChangeKind::unsaid, false);
}

// Two separate edits, each with its own lock and commit. The second changes just the flag, so it
// is not published to the audio side.
void NoteStore::resetPitchPointHandles (int id, int index)
{
    setPitchPointHandles (id, index, 0.0, 0.0, 0.0, 0.0);
    setPitchPointHandlesBroken (id, index, false);
}

int NoteStore::mergePitchPoints (int id, const std::vector<int>& indices)
{
    if (indices.size() < 2)
        return -1;

    // Stays -1 when the id is unknown, as the edit below then does not run. A merge that fails
    // returns false and writes nothing.
    int result = -1;
    editNote (id, [&] (NoteData& n)
    {
        result = mergePointsAtMean (n.pitchPoints, indices);
        return result >= 0;
    });
    return result;
}

void NoteStore::shiftPitchPoints (int id, double semitones)
{
    editNote (id, [&] (NoteData& n)
    {
        for (auto& p : n.pitchPoints)
            p.value += semitones;
        return true;
    });
}

bool NoteStore::normalizePitchOffset (int id)
{
    return editNote (id, [] (NoteData& n) { return normalizePitchOffsetOf (n); });
}

//==============================================================================
void NoteStore::setExpressionPoints (int id, ExpressionKind kind, const PointList& points)
{
    editNote (id, [&] (NoteData& n)
    {
        n.expressionPoints (kind) = points;
        sortPointsByTime (n.expressionPoints (kind));
        n.expressionEdited (kind) = true;
        return true;
    });
}

//==============================================================================
void NoteStore::removePitchLfo (int id, int index)
{
    editNote (id, [&] (NoteData& n)
    {
        if (! validIndex (index, n.pitchLfos.size()))
            return false;
        // Erases the region and leaves the pitch points alone, while an expression region goes
        // through removeExprLfoRegion.
        n.pitchLfos.erase (n.pitchLfos.begin() + index);
        return true;
    });
}

void NoteStore::bakePitchLfo (int id, int index)
{
    editNote (id, [&] (NoteData& n)
    {
        if (! validIndex (index, n.pitchLfos.size()))
            return false;
        bakePitchLfoRegion (n, static_cast<size_t> (index));
        return true;
    });
}

void NoteStore::removeExprLfo (int id, int index)
{
    editNote (id, [&] (NoteData& n)
    {
        if (! validIndex (index, n.exprLfos.size()))
            return false;
        removeExprLfoRegion (n, (size_t) index);
        return true;
    });
}

// Puts the settings back to their defaults besides switching chopping off, so switching it on
// again does not revive the old ones.
void NoteStore::clearChop (int id)
{
    editNote (id, [] (NoteData& n)
    {
        n.chopEnabled = false;
        n.chop = ChopSettings {};
        return true;
    });
}

// Replaces a chopped note by its slices as notes of their own and returns their ids, or nothing
// when the note is unknown or yields no slices.
std::set<int> NoteStore::bakeChop (int id)
{
    // Holds the note alive while the slices are built without the lock, even if it is edited or
    // removed in the store meanwhile.
    SharedNote source;
    {
        std::lock_guard<std::mutex> guard (lock);
        const int index = indexOf (current->notes, id);
        if (index < 0)
            return {};
        source = current->notes[(size_t) index];
    }

    if (chopSliceCount (*source) == 0)
        return {};

    // The slices are built outside the lock: a followed pitch curve can cost thousands of
    // evaluations.
    auto slices = bakeChopSlices (*source);

    std::lock_guard<std::mutex> guard (lock);
    const auto ids = replaceWithPiecesLocked (id, slices, PieceKeys::anew);
    return { ids.begin(), ids.end() };
}
