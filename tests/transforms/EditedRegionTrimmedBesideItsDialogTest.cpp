#include "tests/transforms/WhatPlays.h"

// A pitch region open in its "Edit LFO..." dialog is hidden while the dialog previews it: the note
// shows the preview in its place. A trim taken into the region beside the open dialog cuts the
// region as it stands in the document, so that what the document keeps (every preview taken out)
// plays, where the note still lies, what it played before the trim, right beside the new edge
// too. All through the roll's menus and edge drags.
namespace
{
using namespace entrypoints;

// A curve of seven points from note time .2, off any pattern: the pitch curve rises to it from the
// note's own pitch, so no point stands where the start is pressed.
PointList sevenPoints()
{
    return { pt (0.2, 0.6), pt (0.29, 1.3), pt (0.46, 0.9), pt (0.57, 1.7), pt (0.71, 1.2), pt (0.85, 1.4), pt (1.0, 0.0) };
}

// Where the pencil takes a note's end for a trim (its bent curve's end handle, the note selected)
// and its start (its start zone, on the curve's rise).
juce::Point<float> trimPlace (const EntryWorld& w, const NoteData& note, bool fromStart)
{
    if (fromStart)
    {
        const auto start = placeOnNote (w, note, 0.0);
        return { start.x + 1.0f, start.y };
    }
    const float size = std::min (w.roll->getRowHeight() - 2.0f, 20.0f);
    const auto end = placeOnNote (w, note, 1.0);
    return { w.roll->beatToX (note.startBeat + note.lengthBeats) + 6.0f + 0.5f * size, end.y };
}

struct TrimBeside
{
    const char* name;
    int from, to;       // the region's points
    bool fromStart;     // the edge trimmed
    double toBeat;      // where it is taken, inside the region
    double cyclesInDialog; // a setting changed in the open dialog; 0: none
};

// The note lies on beats 1..13; the regions over the start lie on beats 3.4..7.84, those over the
// end on beats 7.84..13.
const TrimBeside trims[] = {
    { "StartIntoARegionAsItOpened", 0, 3, true, 4.13, 0.0 },
    { "StartIntoARegionWithItsCyclesChanged", 0, 3, true, 5.71, 4.6 },
    { "EndIntoARegionAsItOpened", 3, 6, false, 10.37, 0.0 },
    { "EndIntoARegionWithItsCyclesChanged", 3, 6, false, 11.23, 1.7 },
};

class AnEditedRegionTrimmedBesideItsDialog : public ::testing::TestWithParam<const TrimBeside*>
{
};

TEST_P (AnEditedRegionTrimmedBesideItsDialog, KeepsInTheDocumentWhatTheTrimAloneLeaves)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 12.0, sevenPoints());
    layLfo (w, id, Curve::pitch, c.from, c.to, { 0.9, 3.3 });
    ASSERT_EQ (stored (w, id).pitchLfos.size(), 1u);
    const auto before = stored (w, id);

    ASSERT_TRUE (openEditLfo (w, id, Curve::pitch));
    if (c.cyclesInDialog > 0.0)
        shown<LFODialog> (w)->cyclesSlider.setValue (c.cyclesInDialog, juce::sendNotificationSync);
    drainMessages();
    focus (w, id, ExpressionLaneState::pressure);
    const auto from = trimPlace (w, stored (w, id), c.fromStart);
    leftDrag (w, from, { w.roll->beatToX (c.toBeat), from.y }, 0, 3);
    drainMessages();
    ASSERT_NE (shown<LFODialog> (w), nullptr) << "the dialog stays open beside the trim";

    const auto kept = documentNote (w, id);
    ASSERT_TRUE (kept.has_value());
    ASSERT_NEAR (c.fromStart ? kept->startBeat : kept->startBeat + kept->lengthBeats, c.toBeat, 0.07) << "the edge moved (to the grid)";
    ASSERT_EQ (kept->pitchLfos.size(), 1u);
    EXPECT_TRUE (playsAsBeforeWhereBothLie (before, *kept));
    // Right beside the new edge, where the trim cut the wave.
    const double edge = c.fromStart ? kept->startBeat + 1.0e-4 : kept->startBeat + kept->lengthBeats - 1.0e-4;
    EXPECT_NEAR (exactlyPlays (*kept, Curve::pitch, edge), exactlyPlays (before, Curve::pitch, edge), playTolerance);

    // Cancel then leaves the document as the trim alone left it.
    press (shown<LFODialog> (w)->cancelButton);
    drainMessages();
    EXPECT_TRUE (playsAsBeforeWhereBothLie (before, stored (w, id)));
}

INSTANTIATE_TEST_SUITE_P (Table, AnEditedRegionTrimmedBesideItsDialog, ::testing::ValuesIn (pointersTo (trims)),
                          [] (const ::testing::TestParamInfo<const TrimBeside*>& row) { return std::string (row.param->name); });
} // namespace
