#include "tests/transforms/WavePartGestures.h"

#include "engine/NoteEquality.h"
#include "tests/support/NoteEquality.h"

// The roll's trim of a note's start or end, with LFO regions lying on the points at both of its
// edges: in several moves it gives what one move to where it ends gives, and dragged away and back
// to the pixel it was pressed on, the note as pressed, bit for bit (no region there made a part
// of its wave with points of its own), leaving no undo step. Also with the view zoomed and
// scrolled before the press.
namespace
{
using namespace entrypoints;

struct Trim
{
    const char* name;
    bool fromStart;
    float reach; // where the drag goes from the press, in pixels
    int mods;    // held through the drag
};

const Trim trims[] = {
    { "StartIn", true, 37.0f, altHeld },
    { "StartOut", true, -29.0f, altHeld },
    { "StartInOnTheGrid", true, 41.0f, 0 },
    { "EndIn", false, -33.0f, altHeld },
    { "EndOut", false, 27.0f, altHeld },
    { "EndOutOnTheGrid", false, 46.0f, 0 },
};

struct Scene
{
    EntryWorld w;
    int id = -1;
};

// A note on beats 1.37..8.61 whose pressure curve wanders over seven points, an LFO from its
// second point to its last (at the note's end) and another on the slide curve from its first
// point (at the note's start).
void lay (Scene& s, bool movedView)
{
    auto& w = s.w;
    s.id = noteWithPoints (w, Curve::pressure, 1.37, 7.24,
                           { pt (0.0, 0.31), pt (0.13, 0.56), pt (0.29, 0.38), pt (0.47, 0.61), pt (0.66, 0.42), pt (0.83, 0.55), pt (1.0, 0.5) });
    layLfo (w, s.id, Curve::pressure, 1, 6, { 0.9, 3.3 });
    if (::testing::Test::HasFatalFailure())
        return;
    auto note = stored (w, s.id);
    note.slidePoints = { pt (0.0, 0.62), pt (0.21, 0.35), pt (0.58, 0.71), pt (1.0, 0.44) };
    note.slideEdited = true;
    w.store.updateNote (s.id, note);
    layLfo (w, s.id, Curve::slide, 0, 2, { 1.3, 2.7 });
    if (::testing::Test::HasFatalFailure())
        return;
    focus (w, s.id, ExpressionLaneState::pressure);
    w.roll->view.horizontalZoom = movedView ? 3.1f : 2.0f;
    if (movedView)
    {
        w.roll->view.scrollBeat = 0.73f;
        w.roll->view.scrollRow -= 1.6f;
    }
    w.roll->syncNotesFromModel();
}

// The trim pressed at `from` through `moves` evenly spaced moves, and back to the press in as many
// when asked; released where it ends.
AtThePress drag (Scene& s, const Trim& t, juce::Point<float> from, int moves, bool back)
{
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | t.mods);
    return dragThrough (s.w, s.id, from, from + juce::Point<float> (t.reach, 0.0f),
                        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), held, moves, back);
}

class ATrim : public ::testing::TestWithParam<std::tuple<const Trim*, bool>>
{
};

TEST_P (ATrim, GivesWhatOneMoveGivesAndBackAtItsPressTheNoteAsPressed)
{
    const auto& t = *std::get<0> (GetParam());
    const bool movedView = std::get<1> (GetParam());

    Scene inOne, inSteps, andBack;
    for (auto* s : { &inOne, &inSteps, &andBack })
    {
        lay (*s, movedView);
        if (HasFatalFailure())
            return;
    }
    const auto laid = stored (andBack.w, andBack.id);
    ASSERT_EQ (laid.exprLfos.size(), 2u) << "a region at each edge";
    const auto from = edgeOf (inOne.w, laid, t.fromStart);

    const auto pressed = drag (inOne, t, from, 1, false);
    drag (inSteps, t, from, 4, false);
    const auto trimmed = stored (inOne.w, inOne.id);
    ASSERT_FALSE (Exactly::same (trimmed, pressed.note)) << "the trim changed the note";
    EXPECT_TRUE (sameNote (stored (inSteps.w, inSteps.id), trimmed, CompareIds::yes)) << "four moves give what one gives";

    const auto backAt = drag (andBack, t, from, 3, true);
    const auto back = stored (andBack.w, andBack.id);
    EXPECT_TRUE (Exactly::same (back, backAt.note)) << "back at its press, the note as pressed bit for bit";
    EXPECT_TRUE (sameNote (back, backAt.note, CompareIds::yes));
    EXPECT_EQ (andBack.w.store.undoDepth(), backAt.undoDepth) << "no undo step for a trim that changed nothing";
}

INSTANTIATE_TEST_SUITE_P (Table, ATrim, ::testing::Combine (::testing::ValuesIn (pointersTo (trims)), ::testing::Bool()),
                          [] (const ::testing::TestParamInfo<std::tuple<const Trim*, bool>>& row)
                          { return std::string (std::get<0> (row.param)->name) + (std::get<1> (row.param) ? "UnderAMovedView" : ""); });
} // namespace
