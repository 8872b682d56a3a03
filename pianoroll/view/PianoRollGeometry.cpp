#include "pianoroll/view/PianoRollGeometry.h"

#include "engine/Curves.h"

#include <algorithm>
#include <cmath>

using namespace PianoRollLayout;

float pixelsPerBeatFor (int width, int totalBeats, float horizontalZoom) noexcept
{
    return (float) (width - keyboardWidth) / ((float) totalBeats / horizontalZoom);
}

float beatToXFor (double beat, float pixelsPerBeat, float scrollBeat) noexcept
{
    return (float) ((double) pixelsPerBeat * (beat - (double) scrollBeat)) + (float) keyboardWidth;
}

double xToBeatFor (float x, float pixelsPerBeat, float scrollBeat) noexcept
{
    return (double) ((x - (float) keyboardWidth) / pixelsPerBeat + scrollBeat);
}

float rowHeightFor (int height, float verticalZoom) noexcept
{
    return (float) (height - headerHeight) / ((float) numNoteRows / verticalZoom);
}

float noteToYFor (int note, float rowHeight, float scrollRow) noexcept
{
    return rowHeight * ((float) (127 - note) - scrollRow) + (float) headerHeight;
}

int yToNoteFor (float y, float rowHeight, float scrollRow) noexcept
{
    const float rows = (y - (float) headerHeight) / rowHeight + scrollRow;
    if (! std::isfinite (rows))
        return rows > 0.0f ? 0 : 127;

    // Far outside the view the row count would overflow an int; the clamp below gives the
    // same answer for any row beyond the keyboard's ends.
    const float bounded = juce::jlimit (-1000.0f, 1000.0f, rows);
    const int note = 127 - (int) bounded;
    return juce::jlimit (0, 127, note);
}

double latestNoteEnd (const NoteList& notes) noexcept
{
    double end = 0.0;
    for (const auto& n : notes)
        end = std::max (end, n.startBeat + n.lengthBeats);
    return end;
}

int timelineBeatsFor (double latestEnd, float horizontalZoom, float scrollBeat) noexcept
{
    // A note far beyond any real song must not overflow the bar arithmetic.
    const double end = juce::jlimit (0.0, 1.0e6, std::isfinite (latestEnd) ? latestEnd : 0.0);
    int b = ((int) std::ceil (end) + 35) / 4;
    const int base = std::max (minimumTimelineBeats, 4 * b);

    const float edge = std::ceil ((float) base / horizontalZoom + scrollBeat);
    const int c = std::isfinite (edge) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, edge) : 0;
    const int e = (c + 7) / 4;

    if (4 * b < 4 * e)
        b = e;

    return std::max (minimumTimelineBeats, 4 * b);
}

double gridStepsPerBeat (float pixelsPerBeat, bool tripletGrid) noexcept
{
    const float p = pixelsPerBeat;

    if (tripletGrid)
    {
        if (p > 180.0f) return 12.0;
        if (p > 90.0f)  return 6.0;
        if (p > 40.0f)  return 3.0;
    }
    else
    {
        if (p > 400.0f) return 32.0;
        if (p > 200.0f) return 16.0;
        if (p > 100.0f) return 8.0;
        if (p > 40.0f)  return 4.0;
    }

    return p >= 6.0f ? 1.0 : 0.25;
}

double snapBeatToSteps (double beat, double stepsPerBeat) noexcept
{
    return std::round (beat * stepsPerBeat) / stepsPerBeat;
}

double timelineLengthFor (bool loopEndManual, double loopEndBeat, double recordingLength,
                          const NoteList& notes) noexcept
{
    if (loopEndManual && loopEndBeat > 0.0)
        return loopEndBeat;

    if (recordingLength > 0.0)
        return recordingLength;

    if (notes.empty())
        return 16.0;

    return std::ceil (latestNoteEnd (notes) / 4.0) * 4.0;
}

bool isBlackKey (int note) noexcept
{
    const int r = note % 12;
    return r >= 0 && ((0x54A >> r) & 1) != 0;
}

juce::String getNoteName (int note)
{
    static const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String (noteNames[((note % 12) + 12) % 12]) + juce::String (note / 12);
}

double cameraPathValueAt (const std::vector<PitchPoint>& path, double beat)
{
    // A camera segment takes its first point's in-handle and its second point's out-handle,
    // the reverse of a note curve; swapped, the note curve's evaluator gives the same cubic.
    PointList swapped (path.begin(), path.end());
    for (auto& p : swapped)
    {
        std::swap (p.handleInX, p.handleOutX);
        std::swap (p.handleInY, p.handleOutY);
    }
    return evaluateCurve (swapped, beat);
}
