#include "tests/transforms/WavePartGestures.h"

#include "engine/Curves.h"
#include "engine/NoteEquality.h"
#include "engine/NoteStoreEditing.h"
#include "tests/support/NoteEquality.h"

// The roll's drags on a pitch curve under an LFO and its part (handles pulled out with Alt, a
// handle's end, a segment bent with Alt, a point): in several moves they give what one move to
// where they end gives, and back at their press the notes as pressed, bit for bit, leaving no
// undo step. Also with the view zoomed and scrolled.
namespace
{
using namespace entrypoints;

struct PitchDrag
{
    const char* name;
    int tool;                  // the roll's tool
    int mods;                  // held through the drag
    bool modsAtThePress;       // and already at the press
    bool onHandle;             // the press on point `index`'s out handle's end
    bool onSegment;            // the press on the middle of the segment from point `index`
    int index;
    juce::Point<float> reach;  // where the drag goes, from the press
};

const PitchDrag pitchDrags[] = {
    { "HandlesPulledOutWithAlt", PianoRollEditor::Tool::pencil, altHeld, true, false, false, 2, { 23.0f, -17.0f } },
    { "AnOutHandleDragged", PianoRollEditor::Tool::point, 0, true, true, false, 1, { 14.0f, 21.0f } },
    { "ASegmentBentWithAlt", PianoRollEditor::Tool::pencil, altHeld, true, false, true, 1, { 6.0f, -25.0f } },
    { "APointDraggedFree", PianoRollEditor::Tool::pencil, altHeld | ctrlHeld, false, false, false, 2, { 9.0f, -31.0f } },
};

struct Scene
{
    EntryWorld w;
    int id = -1;
};

// A note on beats 1..9 bending up and back, with an out handle on its second point; an LFO over
// its points 1..3, cut with Alt beside the note's end so its left piece keeps a part of the wave.
void lay (Scene& s, bool movedView)
{
    auto& w = s.w;
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 8.0,
                                   { pt (0.0, 0.0), pt (0.27, 1.3, 0.0, 0.0, 0.06, 0.4), pt (0.52, 2.1), pt (0.71, 0.6), pt (1.0, 0.0) });
    layLfo (w, id, Curve::pitch, 1, 3, { 0.8, 3.3 });
    if (::testing::Test::HasFatalFailure())
        return;
    cutDownThrough (w, stored (w, id), 6.87, altHeld);
    const auto left = noteStartingAt (w, 1.0);
    ASSERT_TRUE (left.has_value() && left->lengthBeats < 8.0) << "the note was cut";
    s.id = left->id;
    focus (w, s.id, ExpressionLaneState::pressure);
    w.roll->view.horizontalZoom = movedView ? 3.1f : 2.0f;
    if (movedView)
    {
        w.roll->view.scrollBeat = 0.37f;
        w.roll->view.scrollRow -= 1.6f;
    }
    w.roll->syncNotesFromModel();
}

juce::Point<float> pressOf (const Scene& s, const PitchDrag& d)
{
    const auto note = stored (s.w, s.id);
    const auto& p = note.pitchPoints[(size_t) d.index];
    const auto at = pitchPointPlace (s.w, note, p);
    if (d.onHandle)
        return { at.x + (float) (p.handleOutX * note.lengthBeats * s.w.roll->getPixelsPerBeat()), at.y - (float) p.handleOutY * s.w.roll->getRowHeight() };
    if (d.onSegment)
    {
        const double t = 0.5 * (p.time + note.pitchPoints[(size_t) d.index + 1].time);
        return pitchPointPlace (s.w, note, plainPoint (t, evaluatePitchCurve (note.pitchPoints, t)));
    }
    return at;
}

// The drag pressed at `from` through `moves` evenly spaced moves to `to`, and back to the press in
// as many when asked; released where it ends.
AtThePress drag (Scene& s, const PitchDrag& d, juce::Point<float> from, int moves, bool back)
{
    s.w.roll->currentTool = d.tool;
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | d.mods);
    return dragThrough (s.w, s.id, from, from + d.reach, d.modsAtThePress ? held : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                        held, moves, back);
}

class APitchDrag : public ::testing::TestWithParam<std::tuple<const PitchDrag*, bool>>
{
};

TEST_P (APitchDrag, GivesWhatOneMoveGivesAndBackAtItsPressTheNotesAsPressed)
{
    const auto& d = *std::get<0> (GetParam());
    const bool movedView = std::get<1> (GetParam());

    Scene inOne, inSteps, andBack;
    for (auto* s : { &inOne, &inSteps, &andBack })
    {
        lay (*s, movedView);
        if (HasFatalFailure())
            return;
    }
    ASSERT_FALSE (stored (andBack.w, andBack.id).pitchLfos.empty());
    const auto from = pressOf (inOne, d);

    const auto pressed = drag (inOne, d, from, 1, false);
    drag (inSteps, d, from, 4, false);
    const auto moved = stored (inOne.w, inOne.id);
    ASSERT_FALSE (Exactly::same (moved, pressed.note)) << "the drag changed the note";
    EXPECT_TRUE (sameNote (stored (inSteps.w, inSteps.id), moved, CompareIds::yes)) << "four moves give what one gives";

    const auto backAt = drag (andBack, d, from, 3, true);
    EXPECT_TRUE (sameNote (stored (andBack.w, andBack.id), backAt.note, CompareIds::yes)) << "back at its press";
    EXPECT_EQ (andBack.w.store.undoDepth(), backAt.undoDepth) << "no undo step for a drag that changed nothing";
}

INSTANTIATE_TEST_SUITE_P (Table, APitchDrag, ::testing::Combine (::testing::ValuesIn (pointersTo (pitchDrags)), ::testing::Bool()),
                          [] (const ::testing::TestParamInfo<std::tuple<const PitchDrag*, bool>>& row)
                          { return std::string (std::get<0> (row.param)->name) + (std::get<1> (row.param) ? "UnderAMovedView" : ""); });
} // namespace
