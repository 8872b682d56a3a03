/*
 * Converts pointer positions on the piano roll into musical data: brush samples, the pitch points
 * inside a selection box and loop ranges. Conversions go through RollViewValues, so results follow
 * the current zoom and scroll. Only the brush keeps state, as a list of points in drawing order
 * that auditionBend reads the end of.
 */
#include "pianoroll/interaction/BrushAndBoxes.h"

#include <cmath>

bool BrushStroke::sample (const RollViewValues& view, juce::Point<float> p, bool level)
{
    const double beat = view.xToBeat (p.x);
    double v = view.yToFractionalPitch (p.y);
    // Levels to the previous sample, not to the pointer. After 60.3 the value becomes 60.0, which
    // differs by more than 0.05 and is added even on the same beat; from then on only horizontal
    // movement adds points.
    if (level && ! points.empty())
        v = std::round (points.back().second);
    if (points.empty() || std::abs (beat - points.back().first) > 0.01 || std::abs (v - points.back().second) > 0.05)
    {
        points.emplace_back (beat, v);
        return true;
    }
    return false;
}

void BrushStroke::auditionBend (PianoRollProcessorLink& link, int soundingNote) const
{
    if (points.empty() || soundingNote < 0)
        return;
    // The bend is relative to the sounding note, with 48 semitones filling half the wheel. Being
    // 12 above gives 8192 + 2048 = 10240; 48 above gives 16384, which the limit brings down to the
    // highest valid value, 16383.
    const double semitones = points.back().second - soundingNote;
    link.queueUiMidiMessage (juce::MidiMessage::pitchWheel (
        16, juce::jlimit (0, 16383, 8192 - (int) (semitones * -8192.0 / 48.0))));
}

std::set<std::pair<int, int>> pitchPointsInBox (const NoteList& notes, const RollViewValues& view,
                                                juce::Point<float> a, juce::Point<float> b)
{
    // The corners are sorted first because a box may be dragged in any direction.
    const auto box = juce::Rectangle<float>::leftTopRightBottom (std::min (a.x, b.x), std::min (a.y, b.y),
                                                                 std::max (a.x, b.x), std::max (a.y, b.y));
    std::set<std::pair<int, int>> found;
    const float ppb = view.pixelsPerBeat();
    for (const auto& n : notes)
        for (size_t i = 0; i < n.pitchPoints.size(); ++i)
        {
            const auto& p = n.pitchPoints[i];
            // A point's time is a fraction of its note's length: at 20 px per beat, 0.5 in a 4
            // beat note lies 40 px after the note's start.
            const float x = view.beatToX (n.startBeat) + ppb * (float) n.lengthBeats * (float) p.time;
            const float y = view.rowCentre (n.noteNumber) + view.semitonesToDeltaY (p.value);
            // Compared by hand because Rectangle::contains leaves out the right and bottom edges.
            if (x >= box.getX() && x <= box.getRight() && y >= box.getY() && y <= box.getBottom())
                found.insert ({ n.id, (int) i });
        }
    return found;
}

double loopEndBeatAt (const RollViewValues& view, float x)
{
    // The false sits where loopRangeFrom passes alt, so the loop end has no way off the grid.
    return view.snapBeat (std::min (std::max (1.0, view.xToBeat (x)), view.xToBeat ((float) view.width)), false);
}

std::pair<double, double> loopRangeFrom (const RollViewValues& view, double anchor, float x, bool alt)
{
    // Only the dragged end is snapped and limited here; the anchor is used as given. Dragging left
    // from anchor 8 to beat 5 returns (5, 8).
    const double b = std::max (0.0, view.snapBeat (view.xToBeat (x), alt));
    return { std::min (b, anchor), std::max (b, anchor) };
}
