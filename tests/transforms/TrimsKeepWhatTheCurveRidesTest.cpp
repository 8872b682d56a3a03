#include "tests/transforms/WhatPlays.h"

#include "pianoroll/interaction/PencilPress.h"

// The roll's trim of a note (the pencil on its start or end, on the grid or free of it with Alt)
// changes nothing that plays where the note still lies, on every curve, also where an LFO wave
// lies over the note's edge on no point of the curve: the end point a bent note gets when its
// length changes holds what the curve beneath holds there, never the wave over it, so the curve
// the wave rides stays as it was.
namespace
{
using namespace entrypoints;

// Bent pitch points on a note of ten beats from beat 1, off any pattern, the first clear of the
// note's start (where the pencil takes it).
PointList bentPitch()
{
    return { pt (0.04, 0.3, 0.0, 0.0, 0.06, 0.4),     pt (0.27, 1.3, -0.05, 0.2, 0.05, -0.2), pt (0.58, 0.6, -0.07, -0.3, 0.07, 0.3),
             pt (0.81, 1.1, -0.04, 0.1, 0.04, -0.1), pt (1.0, 0.2, -0.05, 0.3, 0.0, 0.0) };
}

// Where the pencil takes the note's start or end for a trim, as it decides its presses: near the
// edge, off the curve's points.
juce::Point<float> trimPlace (const EntryWorld& w, const NoteData& note, bool fromStart)
{
    const auto notes = w.store.getNotes();
    const auto view = w.roll->viewValues();
    const float edgeX = w.roll->beatToX (fromStart ? note.startBeat : note.startBeat + note.lengthBeats);
    const float rowY = w.roll->noteToY (note.noteNumber) + 0.5f * w.roll->getRowHeight();
    for (const float inward : { 1.0f, 2.0f, 3.0f, 0.0f, 5.0f, -1.0f, -2.0f })
        for (const float dy : { 0.0f, 4.0f, -4.0f, 8.0f, -8.0f, 12.0f, -12.0f })
        {
            const juce::Point<float> at (edgeX + (fromStart ? inward : -inward), rowY + dy);
            const auto e = pointer (at.x, at.y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at);
            const auto press = decidePencilPress (notes, view, w.roll->selection, e, {});
            if (press.noteId == note.id && press.kind == (fromStart ? PencilPress::startTrim : PencilPress::endTrim))
                return at;
        }
    ADD_FAILURE() << "the pencil finds no " << (fromStart ? "start" : "end") << " to trim";
    return {};
}

struct EdgeTrim
{
    const char* name;
    bool fromStart;
    double toBeat; // where the edge is released
    int mods;      // held through the drag
};

// The note lies on beats 1..11, its wave from beat 3.7 to its end.
const EdgeTrim besideAWaveOverTheEnd[] = {
    { "StartInOnTheGrid", true, 2.25, 0 },
    { "StartOutWithAlt", true, 0.63, altHeld },
    { "StartIntoTheWaveWithAlt", true, 5.37, altHeld },
};

class ATrimBesideAWaveOverTheEnd : public ::testing::TestWithParam<const EdgeTrim*>
{
};

// The pitch LFO over points 1..4, point 4 (at the note's end) double clicked away after: the wave ends at the
// note's end on no point, the curve short of it. A trim of the start changes the note's length,
// which gives the curve an end point.
TEST_P (ATrimBesideAWaveOverTheEnd, KeepsWhatPlaysWhereTheNoteStillLies)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 10.0, bentPitch());
    layLfo (w, id, Curve::pitch, 1, 4, { 0.7, 3.3 });
    // A double click on point 4 takes it away.
    focus (w, id, ExpressionLaneState::pressure);
    const auto laid = stored (w, id);
    const auto at = pitchPointPlace (w, laid, laid.pitchPoints[4]);
    auto click = pointer (at.x, at.y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at);
    click.clicks = 2;
    w.roll->pointerDown (click);
    w.roll->pointerUp (click);
    drainMessages();
    focus (w, id, ExpressionLaneState::pressure);
    const auto pressed = stored (w, id);
    ASSERT_EQ (pressed.pitchLfos.size(), 1u);
    ASSERT_EQ (pressed.pitchLfos.front().t1, 1.0);
    ASSERT_EQ (pressed.pitchLfos.front().pointKey1, 0u) << "the wave ends on no point";
    ASSERT_LT (pressed.pitchPoints.back().time, 0.99) << "the curve ends short of the note";

    const auto from = trimPlace (w, pressed, c.fromStart);
    leftDrag (w, from, { w.roll->beatToX (c.toBeat), from.y }, c.mods, 3);
    const auto trimmed = stored (w, id);
    ASSERT_NEAR (trimmed.startBeat, c.toBeat, 0.01) << "the start moved";
    ASSERT_NEAR (trimmed.pitchPoints.back().time, 1.0, 1.0e-12) << "the curve got its end point";
    EXPECT_TRUE (playsAsBeforeWhereBothLie (pressed, trimmed));
    EXPECT_TRUE (regionsLaidAgainPlayAsTheyDo (trimmed));
}

INSTANTIATE_TEST_SUITE_P (Table, ATrimBesideAWaveOverTheEnd, ::testing::ValuesIn (pointersTo (besideAWaveOverTheEnd)),
                          [] (const ::testing::TestParamInfo<const EdgeTrim*>& row) { return std::string (row.param->name); });
} // namespace
