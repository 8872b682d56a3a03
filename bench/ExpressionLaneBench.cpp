/*
 * Times painting of the expression lane on a crowded piano roll. The scene's constructor fills the
 * notes, selection and view, a benchmark may then adjust the lane state, and the run paints that
 * unchanged scene into one image, over the previous pass, on each iteration.
 */
#include "pianoroll/view/ExpressionLanePainter.h"
#include "tests/support/Points.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace
{
// 2,000 notes spread over the visible 24 beats of a 1000-px view, eight-point expression
// curves on every note, a selection of `selected` of them.
struct LaneScene
{
    explicit LaneScene (int selected)
    {
        for (int i = 0; i < 2000; ++i)
        {
            // Starts wrap every 480 notes: note 479 begins at beat 23.95, or 958 px at 40 px per
            // beat, and note 480 is back at beat 0, so four or five notes share each start.
            auto n = makeNote (40 + i % 40, (i % 480) * 0.05, 0.5 + (i % 4) * 0.25, 20 + i % 100);
            n.id = i + 1;
            for (auto* curve : { &n.pressurePoints, &n.slidePoints, &n.panPoints })
                for (int k = 0; k < 8; ++k)
                    curve->push_back (pt (k / 7.0, (k % 3) / 2.0, -0.05, 0.1, 0.05, -0.1));
            notes.push_back (n);
            if (i < selected)
                selectedIds.insert (n.id);
        }

        view.width = 1000;
        view.height = 640;
        view.pixelsPerBeat = 40.0f;
        view.totalBeats = 64;
        view.notes = notes;
        view.selectedNoteId = selected > 0 ? 1 : -1;
        // The view points at this scene's own set, so a copied or moved scene would still refer to
        // the old one.
        view.selectedNoteIds = &selectedIds;
        view.palette = PanelPalette::fromCurrentTheme();
        lane.laneExpanded = true;
    }

    void run (benchmark::State& state)
    {
        juce::Image image (juce::Image::ARGB, 1000, 640, true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            juce::Graphics g (image);
            ExpressionLanePainter::paintExpressionLane (g, lane, view);
            benchmark::DoNotOptimize (image.getPixelAt (500, 600));
        }
    }

    NoteList notes;
    std::set<int> selectedIds;
    ExpressionLaneView view;
    ExpressionLaneState lane;
};

void BM_VelocityLane2000Notes (benchmark::State& state)
{
    // Declared before the scene so that JUCE is initialised first and shut down last.
    juce::ScopedJuceInitialiser_GUI gui;
    LaneScene scene (20);
    scene.run (state);
}
BENCHMARK (BM_VelocityLane2000Notes)->Unit (benchmark::kMillisecond);

// The curves of the selected notes (the argument: how many) are sampled every 2 px.
void BM_PressureLaneSelectedCurves (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    LaneScene scene ((int) state.range (0));
    scene.lane.laneKind = ExpressionLaneState::pressure;
    scene.lane.laneHeight = 200;
    scene.run (state);
}
BENCHMARK (BM_PressureLaneSelectedCurves)->Arg (20)->Arg (200)->Unit (benchmark::kMillisecond);
} // namespace
