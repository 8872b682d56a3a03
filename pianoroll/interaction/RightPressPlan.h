#pragma once

#include "pianoroll/interaction/DeferredGestures.h"
#include "pianoroll/interaction/RollHitTesting.h"

#include <set>
#include <vector>

// What lies under a single right press in the note area and what it meets there, gathered by the
// piano roll from its hit tests. -1 (or (-1, -1)) is nothing.
struct RightPressScene
{
    int rightClickMode = RightClickMode::contextMenu;
    bool stampTool = false;
    bool cutTool = false;
    bool cameraTool = false;

    int noteUnder = -1;                 // the note under the press, ghosts left out
    int lfoWaveNote = -1;               // the note whose LFO wave lies under the press
    int ghostUnder = -1;                // a ghosted note under the press
    NoteIndexHit pointUnder { -1, -1 }; // the pitch point under the press
    int nearCameraPoint = -1;           // the nearest camera-path point closer than 14 px
    bool insideSelectionBox = false;    // inside rightPressSelectionBox of the selection
    std::set<int> selectedNoteIds;
};

// What a single right press does, tried in this order: the stamp's Quick Delete deletes at once;
// a ghosted note answers with its own popup; a press on a note of a multi-selection, or between
// its notes inside its box, opens the multi-note menu; the cut tool clears the selection; the
// camera tool removes a path point; any other tool arms the point's or the note's menu or quick
// delete, and on empty ground removes a nearby camera point or starts an erase drag.
struct RightPressPlan
{
    enum Kind
    {
        deleteAtPress,     // `noteId` (may be -1) goes now; the drag erases on
        ghostPopup,        // `noteId`: the ghost-note popup
        multiNoteMenu,     // `noteId`: the multi-note menu
        deselect,          // nothing else happens
        removeCameraPoint, // the camera tool removes `cameraPoint`
        onPoint,           // `noteId`, `pointIndex`: the point's menu or quick delete is armed
        onNote,            // `noteId`: the note's menu or quick delete is armed
        emptyGround        // deselect; `cameraPoint` >= 0 is removed, else an erase drag starts
    };

    Kind kind = deselect;
    int noteId = -1;
    int pointIndex = -1;
    int cameraPoint = -1;
};

RightPressPlan planRightPress (const RightPressScene& scene);

// The box a right press between the notes of a multi-selection must fall in: from the start of
// the earliest note to the end of the latest, over the whole rows of the highest and lowest.
juce::Rectangle<float> rightPressSelectionBox (const RollGeometry& g, const SelectionBounds& bounds);

// The index of the point nearest to `at` and strictly closer than `radius`, or -1.
int nearestPointWithin (const std::vector<juce::Point<float>>& points, juce::Point<float> at, float radius);
