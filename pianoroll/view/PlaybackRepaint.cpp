/*
 * Works out which part of the roll has to be repainted between two playback frames, so that a
 * moving playhead costs two narrow strips instead of the whole view. playbackRepaintArea checks
 * the broadest causes first and returns as soon as one covers the rest. Sounding keys are held as
 * a bit mask, which makes two sets quick to compare.
 */
#include "pianoroll/view/PlaybackRepaint.h"

#include <cmath>

using namespace PianoRollLayout;

std::array<uint64_t, 2> keysSoundingAt (NoteSequence notes, double position) noexcept
{
    // Note 60 is bit 60 of the first word and note 69 bit 5 of the second. The end is exclusive: a
    // note at beat 1 with length 0.5 is dark again at 1.5.
    std::array<uint64_t, 2> keys {};
    for (const auto& note : notes)
        if (! note.ghosted && note.noteNumber >= 0 && note.noteNumber < 128 && position >= note.startBeat
            && position < note.startBeat + note.lengthBeats)
            keys[(size_t) (note.noteNumber / 64)] |= uint64_t { 1 } << (note.noteNumber % 64);
    return keys;
}

namespace
{
bool sameView (const RollGeometry& a, const RollGeometry& b) noexcept
{
    // Compared exactly, since even a tiny scroll can shift what is drawn. A new RollGeometry field
    // that affects drawing has to be added here.
    return a.width == b.width && a.height == b.height && a.horizontalZoom == b.horizontalZoom
           && a.verticalZoom == b.verticalZoom && a.scrollBeat == b.scrollBeat && a.scrollRow == b.scrollRow
           && a.totalBeats == b.totalBeats && a.laneStripHeight == b.laneStripHeight;
}

// The playhead's glow, line and head (x - 4 .. x + 4), a pixel wider each side for antialiasing.
juce::Rectangle<int> playheadStrip (const PlaybackFrame& f)
{
    const auto& g = f.geometry;
    if (! f.playing || f.playPosition < 0.0 || f.playPosition > g.totalBeats)
        return {};
    const float x = g.beatToX (f.playPosition);
    // For x 200.4 the strip runs from 195 to 207, around a head that spans 196.4 to 204.4.
    const int left = (int) std::floor (x) - 5;
    return { left, headerHeight, (int) std::ceil (x) + 6 - left, std::max (0, g.height - g.laneStripHeight - headerHeight) };
}
} // namespace

juce::RectangleList<int> playbackRepaintArea (const PlaybackFrame& before, const PlaybackFrame& now)
{
    const auto& g = now.geometry;
    const juce::Rectangle<int> whole (0, 0, g.width, g.height);
    juce::RectangleList<int> area;

    if (before.playing != now.playing || now.movesEveryPaint || before.notesChangeCount != now.notesChangeCount
        || before.linkedChangeCount != now.linkedChangeCount || before.overlayFrame != now.overlayFrame
        || before.hostDisabled != now.hostDisabled || before.geometry.width != g.width || before.geometry.height != g.height)
    {
        area.add (whole);
        return area;
    }

    // The view followed the transport: everything under the playback bar moves with it (the
    // keyboard column only when the rows did or the lit keys changed).
    const bool keysChanged = before.litKeys != now.litKeys;
    if (! sameView (before.geometry, g))
    {
        const bool rowsMoved = before.geometry.scrollRow != g.scrollRow || before.geometry.verticalZoom != g.verticalZoom;
        area.add (whole.withTop (playbackBarHeight).withLeft (rowsMoved || keysChanged ? 0 : keyboardWidth));
        return area;
    }

    if (before.playPosition != now.playPosition)
    {
        // The old strip wipes the previous playhead and the new one draws it at its current place.
        area.add (playheadStrip (before));
        area.add (playheadStrip (now));
    }
    if (keysChanged)
        area.add ({ 0, headerHeight, keyboardWidth + 4, std::max (0, g.height - headerHeight) });
    // A playhead scrolled out of view gives a strip beyond the roll's edges, which is cut off
    // here.
    area.clipTo (whole);
    return area;
}
