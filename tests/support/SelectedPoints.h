#pragma once

#include "engine/NoteStore.h"
#include "pianoroll/view/ExpressionLaneState.h"
#include "pianoroll/view/PointSelection.h"
#include "pianoroll/view/RollState.h"

#include <set>
#include <utility>

// Tests pick points as a user sees them, by where they stand in the note's curve now; the roll's
// selections hold the points' keys. These set and read a selection by those places.

// Selects the pitch points (note id, index in its pitch curve now), and only those.
inline void selectPitchPoints (RollSelection& selection, const NoteStore& store, const std::set<std::pair<int, int>>& points)
{
    selection.selectedPointKeys = pitchPointKeys (store, points);
}

// Selects the points at these indices of the note's curve of the lane's kind now, and only those.
inline void selectLanePoints (ExpressionLaneState& lane, const NoteStore& store, int noteId, const std::set<int>& indices)
{
    lane.selectedLanePointKeys.clear();
    lane.selectedLanePointsNoteId = noteId;
    if (const auto note = store.findNote (noteId); note != nullptr && lane.isCurveKind())
        lane.selectedLanePointKeys = curvePointKeys (note->expressionPoints (ExpressionLaneState::expressionKindOf (lane.laneKind)), indices);
}

// Where the selected lane points stand in the note's curve of the lane's kind now.
inline std::set<int> selectedLanePoints (const ExpressionLaneState& lane, const NoteStore& store)
{
    const auto note = store.findNote (lane.selectedLanePointsNoteId);
    if (note == nullptr || ! lane.isCurveKind())
        return {};
    return selectedCurvePoints (note->expressionPoints (ExpressionLaneState::expressionKindOf (lane.laneKind)), lane.selectedLanePointKeys);
}
