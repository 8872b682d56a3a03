#pragma once

#include "engine/NoteStore.h"
#include "engine/NoteStoreEditing.h"

#include <algorithm>
#include <functional>

// Single edits of a stored note that the program makes only as parts of larger ones, written
// over the store's own operations: each reads the note, changes a copy and writes it back with
// updateNote (so the store's rules for every change apply). An unknown id or an index outside
// the list changes nothing.
namespace storeedits
{
// With `withUndo`, behind one undo step, taken only when the edit changes the note.
inline bool editNote (NoteStore& store, int id, const std::function<bool (NoteData&)>& edit, bool withUndo = false)
{
    const auto found = store.findNote (id);
    if (found == nullptr)
        return false;
    NoteData note = *found;
    if (! edit (note))
        return false;
    if (withUndo)
        store.pushUndoSnapshot();
    store.updateNote (id, note);
    return true;
}

inline bool editNoteWithUndo (NoteStore& store, int id, const std::function<bool (NoteData&)>& edit)
{
    return editNote (store, id, edit, true);
}

// Both edges at once, from the note as stored (the program trims from a drag's press).
inline void trimNote (NoteStore& store, int id, double startBeat, double lengthBeats)
{
    if (const auto found = store.findNote (id))
        store.trimNote (*found, startBeat, lengthBeats);
}

inline void addPitchLfo (NoteStore& store, int id, const PitchLfoRegion& region)
{
    editNote (store, id, [&] (NoteData& n) { addPitchLfoReplacingOverlaps (n, region); return true; });
}

inline void addExprLfo (NoteStore& store, int id, const ExprLfoRegion& region)
{
    editNote (store, id, [&] (NoteData& n) { addExprLfoReplacingOverlaps (n, region); return true; });
}

inline void addExpressionPoint (NoteStore& store, int id, ExpressionKind kind, double time, double value)
{
    editNote (store, id, [&] (NoteData& n)
    {
        auto& points = n.expressionPoints (kind);
        points.push_back (plainPoint (time, std::clamp (value, 0.0, 1.0)));
        sortPointsByTime (points);
        n.expressionEdited (kind) = true;
        return true;
    });
}

// Kept 0.001 inside its neighbours, as a point move is.
inline void moveExpressionPoint (NoteStore& store, int id, ExpressionKind kind, int index, double time, double value)
{
    editNote (store, id, [&] (NoteData& n)
    {
        auto& points = n.expressionPoints (kind);
        if (index < 0 || index >= (int) points.size())
            return false;
        auto& p = points[(size_t) index];
        p.time = limitTimeToNeighbours (points, (size_t) index, time);
        p.value = std::clamp (value, 0.0, 1.0);
        n.expressionEdited (kind) = true;
        return true;
    });
}

inline void deleteExpressionPoint (NoteStore& store, int id, ExpressionKind kind, int index)
{
    editNote (store, id, [&] (NoteData& n)
    {
        auto& points = n.expressionPoints (kind);
        if (index < 0 || index >= (int) points.size())
            return false;
        points.erase (points.begin() + index);
        n.expressionEdited (kind) = true;
        return true;
    });
}

inline void setChopSettings (NoteStore& store, int id, const ChopSettings& settings, bool chopEnabled = true)
{
    editNote (store, id, [&] (NoteData& n)
    {
        n.chopEnabled = chopEnabled;
        n.chop = settings;
        return true;
    });
}

// For one consumer off the audio thread: copies the newest notes into `out` only when something
// changed since its last take, and says whether it did.
// Whether a change waits for the audio side; it is taken up as the audio side takes it, so the
// next pull finds nothing new.
inline bool takesAWaitingChange (NoteStore& store)
{
    bool changed = false;
    store.takeLatest (&changed);
    return changed;
}

inline bool pullChangedNotes (NoteStore& store, NoteList& out)
{
    bool changed = false;
    const auto* latest = store.takeLatest (&changed);
    if (! changed || latest == nullptr)
        return false;
    out = toNoteList (latest->notes);
    return true;
}
} // namespace storeedits
