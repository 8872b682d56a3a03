#pragma once

#include "engine/NoteData.h"
#include "engine/NoteSequence.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The piano roll's layout and the conversions between beats, note numbers and pixels, as
// plain functions of the view values so they can be checked on their own. The component's
// members (PianoRollEditor::beatToX and friends) pass its own values in.
namespace PianoRollLayout
{
constexpr int keyboardWidth = 40;   // the note area starts at x 40
constexpr int headerHeight = 70;    // ... and at y 70; the top 44 px are the playback bar
constexpr int playbackBarHeight = 44;
constexpr int numNoteRows = 128;    // note 127 on top
constexpr int laneTabBarHeight = 34;
constexpr int laneHeaderHeight = 18;
constexpr int minimumTimelineBeats = 64;
} // namespace PianoRollLayout

// (width - 40) / (totalBeats / horizontalZoom), in single precision.
float pixelsPerBeatFor (int width, int totalBeats, float horizontalZoom) noexcept;

// 40 + pixelsPerBeat x (beat - scrollBeat), the product taken in double precision.
float beatToXFor (double beat, float pixelsPerBeat, float scrollBeat) noexcept;

// (x - 40) / pixelsPerBeat + scrollBeat, in single precision.
double xToBeatFor (float x, float pixelsPerBeat, float scrollBeat) noexcept;

// (height - 70) / (128 / verticalZoom): rows keep their height when the lane strip opens.
float rowHeightFor (int height, float verticalZoom) noexcept;

// Top edge of the note's row.
float noteToYFor (int note, float rowHeight, float scrollRow) noexcept;

// The note whose row holds y, kept within 0..127.
int yToNoteFor (float y, float rowHeight, float scrollRow) noexcept;

// The latest start + length over the notes (ghosts included); 0 when there is none or every
// end lies below 0.
double latestNoteEnd (NoteSequence notes) noexcept;

// The timeline length in whole 4-beat bars: at least 64 beats, at least 32 beats past the last
// note end, and at least 4 beats past the right edge of the view at the minimum width.
int timelineBeatsFor (double latestEnd, float horizontalZoom, float scrollBeat) noexcept;

// Grid steps per beat for the pixels per beat: 1/12 .. 1/3 on the triplet grid, 1/32 .. 1/4 on
// the straight grid, whole beats from 6 to 40 px per beat and whole bars (0.25) below 6.
double gridStepsPerBeat (float pixelsPerBeat, bool tripletGrid) noexcept;

// The beat rounded to the nearest step (halves away from zero).
double snapBeatToSteps (double beat, double stepsPerBeat) noexcept;

// The length of the pattern in beats: a manual loop end when one is set and positive; else the
// recorded length while a recording runs (pass 0 otherwise); else 16 without notes; else the
// latest note end rounded up to whole bars.
double timelineLengthFor (bool loopEndManual, double loopEndBeat, double recordingLength,
                          NoteSequence notes) noexcept;

// Black keys of the keyboard column (pitch classes 1, 3, 6, 8, 10; negative notes are never black).
bool isBlackKey (int note) noexcept;

// Note name with its octave, counted so that note 60 is "C5".
juce::String getNoteName (int note);

// The camera path's value at a beat: a time-ordered list of points whose time is a beat and
// whose value is rows; a segment with handles is a cubic over the values, taking its first
// point's in-handle and its second point's out-handle. Needs at least one point.
double cameraPathValueAt (const std::vector<PitchPoint>& path, double beat);

// The geometry of one roll at one moment: its size and view values, with every conversion
// between beats, note numbers and pixels. Painters, hit tests and gestures all take one, so what
// is drawn and what is hit use the same numbers.
struct RollGeometry
{
    int width = 0;
    int height = 0;
    float horizontalZoom = 2.0f;
    float verticalZoom = 5.12f;
    float scrollBeat = 0.0f;
    float scrollRow = 55.0f;
    int totalBeats = 64;
    int laneStripHeight = PianoRollLayout::laneTabBarHeight;

    float rowHeight() const noexcept { return rowHeightFor (height, verticalZoom); }
    float pixelsPerBeat() const noexcept { return pixelsPerBeatFor (width, totalBeats, horizontalZoom); }
    float beatToX (double beat) const noexcept { return beatToXFor (beat, pixelsPerBeat(), scrollBeat); }
    double xToBeat (float x) const noexcept { return xToBeatFor (x, pixelsPerBeat(), scrollBeat); }
    float noteToY (int note) const noexcept { return noteToYFor (note, rowHeight(), scrollRow); }
    int yToNote (float y) const noexcept { return yToNoteFor (y, rowHeight(), scrollRow); }
    // The y of a fractional pitch's row top (the same formula as noteToY on a real value).
    float pitchToY (double pitch) const noexcept
    {
        return (float) (rowHeight() * ((127.0 - pitch) - scrollRow) + PianoRollLayout::headerHeight);
    }
    double deltaYToSemitones (float dy) const noexcept { return -dy / rowHeight(); }
    float semitonesToDeltaY (double semitones) const noexcept { return (float) (rowHeight() * -semitones); }
    juce::Rectangle<float> noteArea() const noexcept
    {
        using namespace PianoRollLayout;
        return { (float) keyboardWidth, (float) headerHeight, (float) (width - keyboardWidth),
                 (float) (height - laneStripHeight - headerHeight) };
    }
    // The centre of a fractional pitch p's position: the centre of row round(p) moved up by the
    // fractional part.
    float fractionalPitchY (double pitch) const noexcept;
    // The fractional pitch whose position is y: fractionalPitchY's inverse.
    double yToFractionalPitch (float y) const noexcept;
};

// The view moved by a drag near the edges (quadratic in the depth into a 60 px zone), clamped.
void autoScrollAtEdges (float& scrollBeat, float& scrollRow, float x, float y, const RollGeometry& geometry) noexcept;

// How far the content moved on screen while the view scrolled from (scrollBeatBefore,
// scrollRowBefore) to the geometry's own scroll. A press position moved by it stays on the
// content it was taken on.
juce::Point<float> contentShiftSince (const RollGeometry& now, float scrollBeatBefore, float scrollRowBefore) noexcept;
