#pragma once

#include "engine/NoteData.h"
#include "pianoroll/view/PointSelection.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

// Everything the expression lane remembers: which quantity it shows, how tall it is, the point
// and range selections, and the gesture in progress. Data only; the lane's geometry, painter
// and gesture handlers read and write it.
struct ExpressionLaneState
{
    // The quantity shown (the piano roll's LaneKind numbers).
    enum Kind : int { velocity = 0, pressure = 1, slide = 2, pan = 3 };
    // Which velocity the velocity lane shows and edits.
    enum VelocityMode : int { strike = 0, release = 1 };

    bool laneExpanded = false;
    int laneHeight = 120;        // content height; 60..400 when dragged
    int laneKind = velocity;
    int velocityLaneMode = strike;
    bool laneSnap = true;        // the "Snap" toggle of the curve lanes

    // Selected points on one note's curve of the current kind, by their keys (PitchPoint::key):
    // selectedCurvePoints finds them in the curve as it is.
    std::set<uint32_t> selectedLanePointKeys;
    int selectedLanePointsNoteId = -1;

    // Range picked in the header row, in note time (either order).
    struct RangeSelection
    {
        bool active = false;
        double t0 = 0.0, t1 = 0.0;
        int noteId = -1;
        bool dragging = false;
    } laneSelection;

    // Where the lane's paste goes, in note time.
    struct PasteCursor
    {
        bool set = false;
        double time = 0.0;
        int noteId = -1;
        bool dragging = false;
    } lanePasteCursor;

    double laneCopiedValue = -1.0; // negative: nothing copied

    //==============================================================================
    // Gestures; at most one is active, each ends on the release.
    struct ResizeDrag
    {
        bool active = false;
        float startY = 0.0f;
        int startHeight = 120;
    } laneResizeDrag;

    struct VelocityDrag
    {
        bool active = false;
        int noteId = -1;           // the note last set, -1 none
        bool snapshotTaken = false; // one undo step covers the whole stroke
    } velocityDrag;

    struct PointDrag
    {
        bool active = false;
        int noteId = -1;
        int pointIndex = -1;
    } lanePointDrag;

    struct MultiPointDrag
    {
        bool active = false;
        int noteId = -1;
        double originTime = 0.0, originValue = 0.0;
        // The whole curve and the selected points' indices in it as they were at the press: every
        // drag event moves the group from there, so a point that passes a neighbour keeps its
        // identity.
        PointList pointsAtPress;
        std::set<int> selectionAtPress;
    } laneMultiPointDrag;

    struct HandleDrag
    {
        bool active = false;
        int noteId = -1;
        int pointIndex = -1;
        bool isIn = false;
        bool createHandles = false;
        juce::Point<float> pressPosition;
    } laneHandleDrag;

    struct Marquee
    {
        bool active = false;
        juce::Point<float> start, end;
    } laneMarquee;


    // The curve the lane edits on the curve kinds.
    static ExpressionKind expressionKindOf (int kind) noexcept
    {
        return kind == pressure ? ExpressionKind::pressure
             : kind == slide    ? ExpressionKind::slide
                                : ExpressionKind::pan;
    }

    bool isCurveKind() const noexcept { return laneKind != velocity; }
};
