/*
 * Converts between beats or notes and pixels, and works out timeline length, grid density, note
 * names, camera values and edge scrolling. The functions keep no state: zoom, scroll and size come
 * in as arguments or in a RollGeometry. The conversions come in pairs that must stay inverses, or
 * presses would land beside what is drawn.
 */
#include "pianoroll/view/PianoRollGeometry.h"

#include "engine/Curves.h"

#include <algorithm>
#include <cmath>

using namespace PianoRollLayout;

float pixelsPerBeatFor (int width, int totalBeats, float horizontalZoom) noexcept
{
    // At zoom 1 the whole timeline fills the width beside the keyboard. With 800 px there, 64
    // beats and zoom 2, 32 beats show at 25 px each. Both divisors must be non-zero.
    return (float) (width - keyboardWidth) / ((float) totalBeats / horizontalZoom);
}

float beatToXFor (double beat, float pixelsPerBeat, float scrollBeat) noexcept
{
    // Subtracts in double, so beats far into a song keep their precision before narrowing to
    // float.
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
    // Note 127 is row 0 at the top; unscrolled, note 60 is row 67.
    return rowHeight * ((float) (127 - note) - scrollRow) + (float) headerHeight;
}

int yToNoteFor (float y, float rowHeight, float scrollRow) noexcept
{
    const float rows = (y - (float) headerHeight) / rowHeight + scrollRow;
    // A zero row height lands here: positive infinity gives the lowest note, negative infinity or
    // NaN the highest.
    if (! std::isfinite (rows))
        return rows > 0.0f ? 0 : 127;

    // Far outside the view the row count would overflow an int; the clamp below gives the
    // same answer for any row beyond the keyboard's ends.
    const float bounded = juce::jlimit (-1000.0f, 1000.0f, rows);
    const int note = 127 - (int) bounded;
    return juce::jlimit (0, 127, note);
}

double latestNoteEnd (NoteSequence notes) noexcept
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
    // Rounds up to a multiple of 4 and adds 32 beats of room: an end at 10 gives 45 / 4 = 11, so
    // 44 beats.
    int b = ((int) std::ceil (end) + 35) / 4;
    const int base = std::max (minimumTimelineBeats, 4 * b);

    // The beat at the view's right edge. With base 64, zoom 1 and scroll 20 it is 84, and (84 + 7)
    // / 4 = 22 makes 88 beats, so the timeline runs on past the view.
    const float edge = std::ceil ((float) base / horizontalZoom + scrollBeat);
    const int c = std::isfinite (edge) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, edge) : 0;
    const int e = (c + 7) / 4;

    if (4 * b < 4 * e)
        b = e;

    return std::max (minimumTimelineBeats, 4 * b);
}

double gridStepsPerBeat (float pixelsPerBeat, bool tripletGrid) noexcept
{
    // The thresholds are strict: exactly 100 px gives 4 steps, not 8. Widths that match none fall
    // to the shared last line, where 0.25 means one step every 4 beats.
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
    // Beat 1.3 at 4 steps: 5.2 rounds to 5, giving 1.25. stepsPerBeat must not be zero.
    return std::round (beat * stepsPerBeat) / stepsPerBeat;
}

double timelineLengthFor (bool loopEndManual, double loopEndBeat, double recordingLength,
                          NoteSequence notes) noexcept
{
    if (loopEndManual && loopEndBeat > 0.0)
        return loopEndBeat;

    if (recordingLength > 0.0)
        return recordingLength;

    if (notes.empty())
        return 16.0;

    // Up to a multiple of 4: an end at 17.5 gives 20.
    return std::ceil (latestNoteEnd (notes) / 4.0) * 4.0;
}

bool isBlackKey (int note) noexcept
{
    const int r = note % 12;
    // Bits 1, 3, 6, 8 and 10 of the mask are the black keys. The sign test keeps a negative note
    // from shifting by a negative amount.
    return r >= 0 && ((0x54A >> r) & 1) != 0;
}

juce::String getNoteName (int note)
{
    static const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The double modulo keeps the index in range for negative notes. Octaves count from 0, so note
    // 60 is C5.
    return juce::String (noteNames[((note % 12) + 12) % 12]) + juce::String (note / 12);
}

double cameraPathValueAt (const std::vector<PitchPoint>& path, double beat)
{
    // Points must be in time order; outside them the end values hold.
    if (path.empty())
        return 0.0;
    if (beat <= path.front().time)
        return path.front().value;
    if (beat >= path.back().time)
        return path.back().value;

    for (size_t i = 0; i + 1 < path.size(); ++i)
    {
        const auto& a = path[i];
        const auto& b = path[i + 1];
        if (! (a.time <= beat && beat <= b.time))
            continue;

        const double span = b.time - a.time;
        // Where two segments meet, the earlier one answers with w = 1.
        const double w = span > 0.0 ? (beat - a.time) / span : 0.0;
        if (! a.hasHandles() && ! b.hasHandles())
            return (1.0 - w) * a.value + w * b.value;

        // A cubic over the values alone: the segment's first control is its first point's
        // in-handle, its second the second point's out-handle (the reverse of a note curve).
        const double u = 1.0 - w;
        return u * u * u * a.value + 3.0 * u * u * w * (a.value + a.handleInY)
               + 3.0 * u * w * w * (b.value + b.handleOutY) + w * w * w * b.value;
    }
    // Reached when no comparison holds, as with a NaN beat.
    return 0.0;
}

float RollGeometry::fractionalPitchY (double pitch) const noexcept
{
    const double r = std::round (pitch);
    const float rowH = rowHeight();
    // Centre of the nearest row, moved by the remainder: 60.25 sits a quarter row above the centre
    // of 60.
    return noteToY ((int) r) + rowH * 0.5f - (float) (pitch - r) * rowH;
}

double RollGeometry::yToFractionalPitch (float y) const noexcept
{
    const int row = yToNote (y);
    return row + deltaYToSemitones (y - noteToY (row) - rowHeight() * 0.5f);
}

void autoScrollAtEdges (float& scrollBeat, float& scrollRow, float x, float y, const RollGeometry& g) noexcept
{
    const float zone = 60.0f;
    if (x < 100.0f)
    {
        // Squared for a soft start: at x = 70, k is 0.5 and the step 0.0875 beats. Full speed
        // comes at x = 40. Steps are per call, so speed follows the call rate.
        const float k = std::min (1.0f, (100.0f - x) / zone);
        scrollBeat = std::max (0.0f, scrollBeat - k * k * 0.35f);
    }
    const float rightEdge = (float) g.width - zone;
    if (x > rightEdge)
    {
        const float k = std::min (1.0f, (x - rightEdge) / zone);
        scrollBeat += k * k * 0.35f;
    }
    if (y < 130.0f)
    {
        const float k = std::min (1.0f, (130.0f - y) / zone);
        scrollRow = std::max (0.0f, scrollRow - k * k * 0.3f);
    }
    const float bottomEdge = (float) (g.height - g.laneStripHeight) - zone;
    if (y > bottomEdge)
    {
        const float k = std::min (1.0f, (y - bottomEdge) / zone);
        scrollRow += k * k * 0.3f;
    }

    // Stops where the last beat meets the right edge: 64 beats at zoom 2 allow 32, zoom 1 allows
    // none. Applied even when the pointer is in no zone.
    const float beatLimit = std::max (0.0f, (float) g.totalBeats - (float) g.totalBeats / g.horizontalZoom);
    scrollBeat = scrollBeat < 0.0f ? 0.0f : std::min (beatLimit, scrollBeat);
    const float rowLimit = std::max (0.0f, 128.0f - 128.0f / g.verticalZoom);
    scrollRow = scrollRow < 0.0f ? 0.0f : std::min (rowLimit, scrollRow);
}

juce::Point<float> contentShiftSince (const RollGeometry& now, float scrollBeatBefore, float scrollRowBefore) noexcept
{
    // Negative because content moves against the scroll: 2 beats further at 50 px gives x = -100.
    // Uses the present scale, so zoom must not have changed in between.
    return { -(now.scrollBeat - scrollBeatBefore) * now.pixelsPerBeat(),
             -(now.scrollRow - scrollRowBefore) * now.rowHeight() };
}
