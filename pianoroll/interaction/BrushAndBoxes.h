#pragma once

#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/interaction/RollViewValues.h"
#include "pianoroll/view/PianoRollProcessorLink.h"

#include <vector>

// The brush's stroke: (beat, fractional pitch) samples, kept level on the nearest whole note
// while the right button or Shift is held. The release turns it into a note (a transform does).
struct BrushStroke
{
    std::vector<std::pair<double, double>> points;

    // Adds the pointer when it moved far enough (0.01 beat or 0.05 semitone); true when added.
    bool sample (const RollViewValues& view, juce::Point<float> pointer, bool level);

    // The audition bend that follows the stroke (channel 16).
    void auditionBend (PianoRollProcessorLink& link, int soundingNote) const;
};

// The pitch points inside a box (edges included), as the point tool's box selection takes them.
std::set<std::pair<int, int>> pitchPointsInBox (const NoteList& notes, const RollViewValues& view,
                                                juce::Point<float> a, juce::Point<float> b);

// The loop end dragged on the ruler: always on the grid, never before beat 1 nor past the view's
// right edge.
double loopEndBeatAt (const RollViewValues& view, float x);

// The ruler range dragged from its anchor: (start, end), snapped unless Alt, never below 0.
std::pair<double, double> loopRangeFrom (const RollViewValues& view, double anchor, float x, bool alt);
