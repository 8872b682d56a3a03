#pragma once

#include "engine/NoteData.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "tests/support/Points.h"

#include <set>

// A 1000 x 640 piano roll at 40 px per beat with no scroll: beat b lies at x = 40 + 40 b.
namespace LaneTest
{
constexpr int width = 1000;
constexpr int height = 640;
constexpr float pixelsPerBeat = 40.0f;

inline float xOfBeat (double beat) { return 40.0f + pixelsPerBeat * (float) beat; }

inline NoteData note (int id, double start, double length, int velocity = 100)
{
    auto n = makeNote (60, start, length, velocity);
    n.id = id;
    return n;
}

// Colours far enough apart that a pixel tells which was drawn.
inline PanelPalette palette()
{
    PanelPalette p;
    p.background = juce::Colour (0xff101418u);
    p.header = juce::Colour (0xff202020u);
    p.accent = juce::Colour (0xffff00ffu);
    p.recessed = juce::Colour (0xff181818u);
    p.panel = juce::Colour (0xff282828u);
    p.control = juce::Colour (0xff909090u);
    p.border = juce::Colour (0xff404040u);
    p.text = juce::Colours::white;
    p.secondaryText = juce::Colour (0xffa0a0a0u);
    p.light = false;
    return p;
}

inline ExpressionLaneView view (const NoteList& notes, int selectedNoteId = -1,
                                const std::set<int>* selectedIds = nullptr)
{
    ExpressionLaneView v;
    v.width = width;
    v.height = height;
    v.pixelsPerBeat = pixelsPerBeat;
    v.scrollBeat = 0.0f;
    v.totalBeats = 64;
    v.notes = notes;
    v.selectedNoteId = selectedNoteId;
    v.selectedNoteIds = selectedIds;
    v.palette = palette();
    return v;
}
} // namespace LaneTest
