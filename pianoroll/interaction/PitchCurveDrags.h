#pragma once

#include "pianoroll/interaction/LfoDialogLink.h"
#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/interaction/RollViewValues.h"
#include "pianoroll/view/PianoRollProcessorLink.h"

#include "engine/NoteStore.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// What every curve drag works with. The piano roll fills it from its own members.
struct CurveDragContext
{
    NoteStore& store;
    const RollViewValues& view;
    PianoRollProcessorLink* link = nullptr; // null: no audition
    int* dragPreviewNote = nullptr;         // the auditioned note, -1 none
    int* dragPreviewPitch = nullptr;
    LfoDialogLink* lfoDialog = nullptr;      // the pitch LFO dialog, which follows the range it spans

    // After a drag changed the note's curve: the LFO dialog open on it takes its range and base
    // curve again. (The note's regions follow their points in the store.)
    void followUpLfos (int noteId) const;
    // After a drag put points of the note at new places (each by its index in the curve as the
    // drag found it, at its place now): the LFO dialog open on the note follows the note's new
    // length and the moves of its range's bounding points, and takes its range again when
    // either moved it.
    void followLfoDialog (int noteId, const std::vector<std::pair<int, PitchPoint>>& moved) const;
    void auditionBend (double semitones) const;
};

// Audition pitch wheel for an offset from the sounding note: 8192 / 48 steps a semitone.
int auditionBendValue (double semitones) noexcept;

// Dragging one pitch point, or with the point tool a selected group across notes. Works from
// the curves as they were at the press, so a drag that goes out and back keeps every point.
class PointMoveDrag
{
public:
    // `noteId` is the focused note, `pointIndex` the pressed point; `selectedPoints` the point
    // selection at the press (the group, with the point tool).
    void press (const NoteList& notes, int noteId, int pointIndex, juce::Point<float> pressPos,
                const std::set<std::pair<int, int>>& selectedPoints, bool pointTool);
    void drag (const CurveDragContext& c, const PointerEvent& e);
    bool isActive() const noexcept { return active; }
    int pressedPointIndex() const noexcept { return pointIndex; }
    void end() { active = false; }
    // Moves the press by `shift` pixels, as the content moved under a scrolling view.
    void shiftPress (juce::Point<float> shift) noexcept { pressPos += shift; }

private:
    void dragGroup (const CurveDragContext& c, const PointerEvent& e, double value);
    // The points of note `id` this drag moved, by their index at the press, where they are now.
    std::vector<std::pair<int, PitchPoint>> movedOn (const NoteStore& store, int id) const;
    void dragSingle (const CurveDragContext& c, double t, double value);
    void restorePressShape (const CurveDragContext& c);

    bool active = false;
    bool groupMove = false;
    bool reshaped = false; // the single drag changed the note's extent
    int noteId = -1, pointIndex = -1;
    juce::Point<float> pressPos;
    NoteData pressNote;                                           // the focused note at the press
    std::map<int, NoteData> notesAtPress;                         // notes owning selected points
    std::map<std::pair<int, int>, std::pair<double, double>> pointsAtPress; // (time, value)
};

// Bending the segment between point i and i + 1 by dragging its middle (Alt or middle button).
// The first drag event breaks the two points' handles, so a click that bends nothing changes
// nothing.
class SegmentBendDrag
{
public:
    void press (int noteId, int segmentIndex, juce::Point<float> pressPosition)
    {
        active = true;
        bent = false;
        note = noteId;
        segment = segmentIndex;
        atPress.reset();
        pressPos = pressPosition;
    }
    void drag (const CurveDragContext& c, const PointerEvent& e);
    bool isActive() const noexcept { return active; }
    void end() { active = false; }

private:
    bool active = false, bent = false;
    int note = -1, segment = -1;
    // The note as the drag's first event found it, and where the drag pressed: back there (within
    // half a pixel) the drag gives that note again, bent nowhere.
    std::optional<NoteData> atPress;
    juce::Point<float> pressPos;
};

// Dragging a bezier handle, or pulling a new pair out of a straight point.
class HandleDrag
{
public:
    void press (int noteId, int pointIndex, bool inHandle, bool createHandles, juce::Point<float> pressPos);
    void drag (const CurveDragContext& c, const PointerEvent& e, const std::set<std::pair<int, int>>& selectedPoints);
    bool isActive() const noexcept { return active; }
    void end() { active = false; }

private:
    bool active = false, inHandle = false, createHandles = false;
    int note = -1, index = -1;
    juce::Point<float> pressPos;
    // The notes the drag changes (the pressed one and those of the selected points) as its first
    // event found them: back at the press (within half a pixel, or on the point it pulls handles
    // out of) the drag gives them again.
    std::map<int, NoteData> notesAtPress;
};

// Dragging a bent note's body by one segment: the segment's two points move together and the
// note widens when a moved point leaves it. The undo step is taken at the first change, so a
// press held still (or wobbling within a grid step and a semitone) leaves none.
class SegmentDrag
{
public:
    void press (const NoteData& note, int fromPoint, juce::Point<float> pressPos);
    // True when the event changed the curve.
    bool drag (const CurveDragContext& c, const PointerEvent& e);
    // Takes back whatever the drag changed, with its undo step.
    void takeBack (NoteStore& store);
    bool isActive() const noexcept { return active; }
    void end() { active = false; }
    // Moves the press by `shift` pixels, as the content moved under a scrolling view.
    void shiftPress (juce::Point<float> shift) noexcept { pressPos += shift; }

private:
    bool active = false;
    UndoOnce<NoteStore> undo;
    NoteData atPress;
    int a = -1, b = -1;
    juce::Point<float> pressPos;
};

// The release of a handle press: a middle click (moved under 4 px) makes the point straight
// again, in one undo step. True when it did.
bool resetHandlesOnMiddleClick (NoteStore& store, int noteId, int pointIndex, float dragDistance, bool middleReleased);
