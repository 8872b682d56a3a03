#pragma once

#include "engine/NoteData.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// The document's notes, shared by the message thread (which makes every change) and the audio
// thread (which only pulls a copy after a change), with whole-list undo and redo.
//
// Every operation takes `lock` for its whole run. Operations on an id that no note has change
// nothing and return a neutral result; only removeNote and replaceNotes set `dirty` regardless.
// No operation takes an undo snapshot: callers push one before a user edit.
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

    // Pointer into the store's list, valid until the next change of the list; message thread only.
    NoteData* findNote (int id);

    void clear();

    // Audio thread: refreshes `out` only when something changed since the last pull, and
    // says whether it did, so the caller can rebuild what it derives from the list only then.
    bool pullChangedNotes (NoteList& out);

    void pushUndoSnapshot();
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    //==============================================================================
    // Notes as a whole
    void removeNote (int id);
    std::set<int> replaceNotes (const std::set<int>& idsToRemove, NoteList& newNotes);
    void updateNote (int id, const NoteData& note); // keeps the stored id
    void moveNote (int id, int noteNumber, double startBeat);
    void setNoteLength (int id, double lengthBeats);
    void resizeNote (int id, double lengthBeats);
    void trimNote (int id, double startBeat, double lengthBeats);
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
    void setPressurePoints (int id, const PointList& points);
    void setSlidePoints (int id, const PointList& points);
    void setPanPoints (int id, const PointList& points);
    void addPressurePoint (int id, double time, double value);
    void addSlidePoint (int id, double time, double value);
    void addPanPoint (int id, double time, double value);
    void movePressurePoint (int id, int index, double time, double value);
    void moveSlidePoint (int id, int index, double time, double value);
    void movePanPoint (int id, int index, double time, double value);
    void deletePressurePoint (int id, int index);
    void deleteSlidePoint (int id, int index);
    void deletePanPoint (int id, int index);

    //==============================================================================
    // LFO regions and chop settings
    void addPitchLfo (int id, const PitchLfoRegion& region);
    void removePitchLfo (int id, int index);
    void bakePitchLfo (int id, int index);
    void addExprLfo (int id, const ExprLfoRegion& region);
    void removeExprLfo (int id, int index);
    void setChopSettings (int id, const ChopSettings& settings);                   // switches chopping on
    void setChopSettings (int id, bool chopEnabled, const ChopSettings& settings); // for restoring previews
    void clearChop (int id);
    std::set<int> bakeChop (int id);

    //==============================================================================
    // The view's few in-place edits take `lock` themselves, change `notes` and set `dirty`,
    // so these stay reachable.
    mutable std::mutex lock;
    NoteList notes;
    NoteList audioSnapshot;
    std::atomic<bool> dirty { false };
    int32_t nextId = 1;
    std::deque<NoteList> undoStack;
    std::deque<NoteList> redoStack;

private:
    using CurveField = PointList NoteData::*;
    using FlagField = bool NoteData::*;

    // Callers hold `lock`.
    NoteData* findLocked (int id) noexcept;
    int takeInLocked (NoteData& note);
    void eraseLocked (int id); // every note with the id
    static void pushBounded (std::deque<NoteList>& stack, const NoteList& entry);

    // Runs `edit` on the note under the lock and sets `dirty` when it reports a change.
    // `edit` returns false to change nothing (an index out of range).
    template <typename Edit>
    bool editNote (int id, Edit&& edit)
    {
        std::lock_guard<std::mutex> guard (lock);
        auto* note = findLocked (id);
        if (note == nullptr || ! edit (*note))
            return false;
        dirty = true;
        return true;
    }

    void setExpressionPoints (int id, const PointList& points, CurveField curve, FlagField edited);
    void addExpressionPoint (int id, double time, double value, CurveField curve, FlagField edited);
    void moveExpressionPoint (int id, int index, double time, double value, CurveField curve, FlagField edited);
    void deleteExpressionPoint (int id, int index, CurveField curve, FlagField edited);
};
