#include "EditorTestSupport.h"

#include "generators/LFODialog.h"
#include "tests/support/Points.h"

// The LFO dialog's canvases take presses wherever they are shown, in the window as the program
// builds it: with the expression lane open at the roll's bottom, a press anywhere on the shape,
// speed or depth envelope canvas (its lower part too, where the lane's tab bar and the status line
// in it lie beneath) reaches that canvas, not the status line laid over the roll; with the lane
// closed the line shows again below the dialog. Both LFO dialogs, the lane at a few heights.
namespace
{
using editor_test::EditorFixture;

struct LaneAndDialog
{
    const char* name;
    int laneHeight;
    bool pitchDialog;
};

const LaneAndDialog cases[] = {
    { "ExpressionLfoOverTheDefaultLane", 120, false },
    { "ExpressionLfoOverATallLane", 230, false },
    { "PitchLfoOverTheDefaultLane", 120, true },
    { "PitchLfoOverTheTallestLane", 345, true },
};

class CanvasPresses : public EditorFixture, public ::testing::WithParamInterface<const LaneAndDialog*>
{
};

// Which component of the window a press at `at` (in the window) lands on, as the framework finds it.
juce::Component* pressedAt (juce::Component& window, juce::Point<int> at) { return window.getComponentAt (at); }

TEST_P (CanvasPresses, ReachTheCanvasWhereverItShows)
{
    const auto& c = *GetParam();
    roll().helpCard.showHelpOverlay = false;
    editor->setVisible (true); // the framework finds components only in a window that shows
    auto& store = processor->noteStore;
    store.pushUndoSnapshot();
    const int id = store.createNote (60, 1.0, 6.0);
    store.setExpressionPoints (id, ExpressionKind::pressure, { pt (0.0, 0.37), pt (0.41, 0.62), pt (1.0, 0.45) });
    store.setPitchPoints (id, { pt (0.0, 0.0), pt (0.53, 1.3), pt (1.0, 0.4) });
    roll().lane.laneExpanded = true;
    roll().lane.laneKind = ExpressionLaneState::pressure;
    roll().lane.laneHeight = c.laneHeight;
    roll().resized();

    if (c.pitchDialog)
    {
        LfoOpenRequest request;
        request.noteId = id;
        request.fromPoint = 0;
        request.toPoint = 2;
        ASSERT_TRUE (roll().dialogSeams.showPitchLfoDialog != nullptr);
        roll().dialogSeams.showPitchLfoDialog (request);
    }
    else
    {
        ASSERT_TRUE (roll().dialogSeams.showExpressionLfoDialog != nullptr);
        roll().dialogSeams.showExpressionLfoDialog (id, ExpressionLaneState::pressure, 0, 2);
    }
    pumpMessages (20);
    LFODialog* dialog = nullptr;
    for (auto* child : roll().getChildren())
        if (auto* d = dynamic_cast<LFODialog*> (child); d != nullptr && d->isVisible())
            dialog = d;
    ASSERT_NE (dialog, nullptr) << "the LFO dialog opened over the roll";
    paintEditor(); // the lane's tab bar lays out its controls, after which the status line starts
    tick();        // the status line takes its place for the roll as it now stands

    const auto stripTop = roll().getBottom() - roll().getLaneStripHeight();
    bool reachesTheStrip = false;
    for (auto* canvas : { &dialog->shapeCanvas, &dialog->speedCanvas, &dialog->depthEnvCanvas })
    {
        const auto bounds = editor->getLocalArea (canvas, canvas->getLocalBounds());
        // The status line lies centred in the lane's tab bar, from a few pixels below its top.
        reachesTheStrip = reachesTheStrip || bounds.getBottom() > stripTop + 6;
        for (const auto& at : { bounds.getTopLeft() + juce::Point<int> (3, 3), bounds.getCentre(),
                                bounds.getBottomLeft() + juce::Point<int> (3, -3), bounds.getBottomRight() + juce::Point<int> (-3, -3),
                                juce::Point<int> (bounds.getX() + bounds.getWidth() / 3, bounds.getBottom() - bounds.getHeight() / 6) })
            EXPECT_EQ (pressedAt (*editor, at), canvas) << "a press at " << at.toString() << " in the window, on the canvas at "
                                                        << bounds.toString() << " (the lane strip from y " << stripTop << ")";
    }
    EXPECT_TRUE (reachesTheStrip) << "a canvas lies over where the status line lies in the lane's tab bar: the case this checks";

    // The lane closed, the line lies below the dialog again and shows beside it.
    roll().lane.laneExpanded = false;
    roll().resized();
    paintEditor();
    tick();
    EXPECT_TRUE (editor->statusBar.isVisible());
    EXPECT_FALSE (editor->getLocalArea (dialog, dialog->getLocalBounds()).intersects (editor->statusBar.getBounds()));
}

INSTANTIATE_TEST_SUITE_P (Table, CanvasPresses, ::testing::ValuesIn ([] {
                              std::vector<const LaneAndDialog*> all;
                              for (const auto& row : cases)
                                  all.push_back (&row);
                              return all;
                          }()),
                          [] (const auto& row) { return std::string (row.param->name); });
} // namespace
