#include "engine/NoteStore.h"

#include "engine/ChopExpansion.h"
#include "engine/Curves.h"
#include "engine/NoteStoreEditing.h"

#include <algorithm>

NoteData* NoteStore::findLocked (int id) noexcept
{
    for (auto& note : notes)
        if (note.id == id)
            return &note;
    return nullptr;
}

int NoteStore::takeInLocked (NoteData& note)
{
    note.id = nextId++;
    applyDefaultExpressionCurves (note);
    return note.id;
}

void NoteStore::eraseLocked (int id)
{
    notes.erase (std::remove_if (notes.begin(), notes.end(), [id] (const NoteData& n) { return n.id == id; }),
                 notes.end());
}

void NoteStore::pushBounded (std::deque<NoteList>& stack, const NoteList& entry)
{
    stack.push_back (entry);
    while (stack.size() > maxHistory)
        stack.pop_front();
}

int NoteStore::addNote (NoteData note)
{
    std::lock_guard<std::mutex> guard (lock);
    const int id = takeInLocked (note);
    notes.push_back (std::move (note));
    dirty = true;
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

NoteList NoteStore::getNotes() const
{
    std::lock_guard<std::mutex> guard (lock);
    return notes;
}

void NoteStore::getNotes (NoteList& out) const
{
    std::lock_guard<std::mutex> guard (lock);
    out = notes;
}

NoteData* NoteStore::findNote (int id)
{
    std::lock_guard<std::mutex> guard (lock);
    return findLocked (id);
}

void NoteStore::clear()
{
    std::lock_guard<std::mutex> guard (lock);
    notes.clear();
    dirty = true;
}

bool NoteStore::pullChangedNotes (NoteList& out)
{
    if (! dirty.load())
        return false;

    // Copied whole under the lock, and `dirty` cleared while still holding it, so a
    // change made after this copy always leaves the flag set for the next block.
    std::lock_guard<std::mutex> guard (lock);
    audioSnapshot = notes;
    dirty = false;
    out = audioSnapshot;
    return true;
}

void NoteStore::pushUndoSnapshot()
{
    std::lock_guard<std::mutex> guard (lock);
    pushBounded (undoStack, notes);
    redoStack.clear();
}

bool NoteStore::canUndo() const
{
    std::lock_guard<std::mutex> guard (lock);
    return ! undoStack.empty();
}

bool NoteStore::canRedo() const
{
    std::lock_guard<std::mutex> guard (lock);
    return ! redoStack.empty();
}

void NoteStore::undo()
{
    std::lock_guard<std::mutex> guard (lock);
    if (undoStack.empty())
        return;

    pushBounded (redoStack, notes);
    notes = std::move (undoStack.back());
    undoStack.pop_back();
    dirty = true;
}

void NoteStore::redo()
{
    std::lock_guard<std::mutex> guard (lock);
    if (redoStack.empty())
        return;

    pushBounded (undoStack, notes);
    notes = std::move (redoStack.back());
    redoStack.pop_back();
    dirty = true;
}

//==============================================================================
// Editing operations on single notes. Every one finds the first note with the id under the
// lock; an unknown id or an index outside its list changes nothing and leaves `dirty` alone.

namespace
{
inline bool validIndex (int index, size_t size) noexcept
{
    return index >= 0 && static_cast<size_t> (index) < size;
}
} // namespace

void NoteStore::removeNote (int id)
{
    std::lock_guard<std::mutex> guard (lock);
    eraseLocked (id);
    dirty = true;
}

std::set<int> NoteStore::replaceNotes (const std::set<int>& idsToRemove, NoteList& newNotes)
{
    std::set<int> newIds;
    std::lock_guard<std::mutex> guard (lock);

    notes.erase (std::remove_if (notes.begin(), notes.end(),
                                 [&] (const NoteData& n) { return idsToRemove.count (n.id) > 0; }),
                 notes.end());

    // The caller's elements receive their ids and default curves too, so it can keep tracking them.
    for (auto& note : newNotes)
    {
        newIds.insert (takeInLocked (note));
        notes.push_back (note);
    }

    dirty = true;
    return newIds;
}

void NoteStore::updateNote (int id, const NoteData& note)
{
    editNote (id, [&] (NoteData& stored)
    {
        stored = note;
        stored.id = id;
        return true;
    });
}

void NoteStore::moveNote (int id, int noteNumber, double startBeat)
{
    editNote (id, [&] (NoteData& n)
    {
        n.noteNumber = std::clamp (noteNumber, 0, 127);
        n.startBeat = startBeat > 0.0 ? startBeat : 0.0;
        return true;
    });
}

void NoteStore::setNoteLength (int id, double lengthBeats)
{
    editNote (id, [&] (NoteData& n)
    {
        n.lengthBeats = std::max (lengthBeats, 1.0 / 64.0);
        return true;
    });
}

void NoteStore::resizeNote (int id, double lengthBeats)
{
    editNote (id, [&] (NoteData& n) { resizeKeepingBeats (n, lengthBeats); return true; });
}

void NoteStore::trimNote (int id, double startBeat, double lengthBeats)
{
    editNote (id, [&] (NoteData& n) { trimKeepingBeats (n, startBeat, lengthBeats); return true; });
}

std::pair<int, int> NoteStore::splitNote (int id, double beat)
{
    std::lock_guard<std::mutex> guard (lock);
    const auto* note = findLocked (id);
    if (note == nullptr)
        return { -1, -1 };

    NoteData left, right;
    if (! splitNoteAtBeat (*note, beat, left, right))
        return { -1, -1 };

    left.id = nextId++;
    right.id = nextId++;
    const std::pair<int, int> ids { left.id, right.id };

    eraseLocked (id);
    notes.push_back (std::move (left));
    notes.push_back (std::move (right));
    dirty = true;
    return ids;
}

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
        auto& p = n.pitchPoints[static_cast<size_t> (index)];
        (isIn ? p.handleInX : p.handleOutX) = dx;
        (isIn ? p.handleInY : p.handleOutY) = dy;
        return true;
    });
}

void NoteStore::setPitchPointHandlesBroken (int id, int index, bool broken)
{
    // The flag only matters to the point tools, so the audio thread is not asked to re-copy.
    std::lock_guard<std::mutex> guard (lock);
    if (auto* n = findLocked (id); n != nullptr && validIndex (index, n->pitchPoints.size()))
        n->pitchPoints[static_cast<size_t> (index)].handlesBroken = broken;
}

void NoteStore::resetPitchPointHandles (int id, int index)
{
    setPitchPointHandles (id, index, 0.0, 0.0, 0.0, 0.0);
    setPitchPointHandlesBroken (id, index, false);
}

int NoteStore::mergePitchPoints (int id, const std::vector<int>& indices)
{
    if (indices.size() < 2)
        return -1;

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
void NoteStore::setExpressionPoints (int id, const PointList& points, CurveField curve, FlagField edited)
{
    editNote (id, [&] (NoteData& n)
    {
        n.*curve = points;
        sortPointsByTime (n.*curve);
        n.*edited = true;
        return true;
    });
}

void NoteStore::addExpressionPoint (int id, double time, double value, CurveField curve, FlagField edited)
{
    editNote (id, [&] (NoteData& n)
    {
        (n.*curve).push_back (plainPoint (time, clampUnit (value)));
        sortPointsByTime (n.*curve);
        n.*edited = true;
        return true;
    });
}

void NoteStore::moveExpressionPoint (int id, int index, double time, double value, CurveField curve, FlagField edited)
{
    editNote (id, [&] (NoteData& n)
    {
        auto& points = n.*curve;
        if (! validIndex (index, points.size()))
            return false;
        auto& p = points[static_cast<size_t> (index)];
        p.time = limitTimeToNeighbours (points, static_cast<size_t> (index), time);
        p.value = clampUnit (value);
        n.*edited = true;
        return true;
    });
}

void NoteStore::deleteExpressionPoint (int id, int index, CurveField curve, FlagField edited)
{
    editNote (id, [&] (NoteData& n)
    {
        auto& points = n.*curve;
        if (! validIndex (index, points.size()))
            return false;
        points.erase (points.begin() + index);
        n.*edited = true;
        return true;
    });
}

void NoteStore::setPressurePoints (int id, const PointList& p) { setExpressionPoints (id, p, &NoteData::pressurePoints, &NoteData::pressureEdited); }
void NoteStore::setSlidePoints (int id, const PointList& p)    { setExpressionPoints (id, p, &NoteData::slidePoints, &NoteData::slideEdited); }
void NoteStore::setPanPoints (int id, const PointList& p)      { setExpressionPoints (id, p, &NoteData::panPoints, &NoteData::panEdited); }

void NoteStore::addPressurePoint (int id, double t, double v) { addExpressionPoint (id, t, v, &NoteData::pressurePoints, &NoteData::pressureEdited); }
void NoteStore::addSlidePoint (int id, double t, double v)    { addExpressionPoint (id, t, v, &NoteData::slidePoints, &NoteData::slideEdited); }
void NoteStore::addPanPoint (int id, double t, double v)      { addExpressionPoint (id, t, v, &NoteData::panPoints, &NoteData::panEdited); }

void NoteStore::movePressurePoint (int id, int i, double t, double v) { moveExpressionPoint (id, i, t, v, &NoteData::pressurePoints, &NoteData::pressureEdited); }
void NoteStore::moveSlidePoint (int id, int i, double t, double v)    { moveExpressionPoint (id, i, t, v, &NoteData::slidePoints, &NoteData::slideEdited); }
void NoteStore::movePanPoint (int id, int i, double t, double v)      { moveExpressionPoint (id, i, t, v, &NoteData::panPoints, &NoteData::panEdited); }

void NoteStore::deletePressurePoint (int id, int i) { deleteExpressionPoint (id, i, &NoteData::pressurePoints, &NoteData::pressureEdited); }
void NoteStore::deleteSlidePoint (int id, int i)    { deleteExpressionPoint (id, i, &NoteData::slidePoints, &NoteData::slideEdited); }
void NoteStore::deletePanPoint (int id, int i)      { deleteExpressionPoint (id, i, &NoteData::panPoints, &NoteData::panEdited); }

//==============================================================================
void NoteStore::addPitchLfo (int id, const PitchLfoRegion& region)
{
    editNote (id, [&] (NoteData& n) { addPitchLfoReplacingOverlaps (n, region); return true; });
}

void NoteStore::removePitchLfo (int id, int index)
{
    editNote (id, [&] (NoteData& n)
    {
        if (! validIndex (index, n.pitchLfos.size()))
            return false;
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

void NoteStore::addExprLfo (int id, const ExprLfoRegion& region)
{
    editNote (id, [&] (NoteData& n) { addExprLfoReplacingOverlaps (n, region); return true; });
}

void NoteStore::removeExprLfo (int id, int index)
{
    editNote (id, [&] (NoteData& n)
    {
        if (! validIndex (index, n.exprLfos.size()))
            return false;
        n.exprLfos.erase (n.exprLfos.begin() + index);
        return true;
    });
}

void NoteStore::setChopSettings (int id, const ChopSettings& settings)
{
    setChopSettings (id, true, settings);
}

void NoteStore::setChopSettings (int id, bool chopEnabled, const ChopSettings& settings)
{
    editNote (id, [&] (NoteData& n)
    {
        n.chopEnabled = chopEnabled;
        n.chop = settings;
        return true;
    });
}

void NoteStore::clearChop (int id)
{
    editNote (id, [] (NoteData& n)
    {
        n.chopEnabled = false;
        n.chop = ChopSettings {};
        return true;
    });
}

std::set<int> NoteStore::bakeChop (int id)
{
    NoteData source;
    {
        std::lock_guard<std::mutex> guard (lock);
        const auto* note = findLocked (id);
        if (note == nullptr)
            return {};
        source = *note;
    }

    if (chopSliceCount (source) == 0)
        return {};

    // The slices are built outside the lock: a followed pitch curve can cost thousands of
    // evaluations, and the audio thread may be waiting to copy.
    auto slices = bakeChopSlices (source);

    std::set<int> newIds;
    std::lock_guard<std::mutex> guard (lock);
    for (auto& slice : slices)
    {
        slice.id = nextId++;
        newIds.insert (slice.id);
    }
    eraseLocked (id);
    for (auto& slice : slices)
        notes.push_back (std::move (slice));
    dirty = true;
    return newIds;
}
