// The notes layer is kept as one picture between paints and brought up to date only where
// something changed. Whatever the user did before, a paint must show what a roll that never
// painted shows in the same view, with the same selection and tool; and while playing, the roll
// repaints only where the transport moved something.

#include "pianoroll/view/PianoRollEditor.h"

#include "settings/AppSettings.h"
#include "tests/pianoroll/PlainPaintSettings.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/Points.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Records the areas the roll asks to repaint, in place of the picture a cached component keeps.
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& c) : component (c) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (component.getLocalBounds());
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}

    juce::RectangleList<int> areas;

private:
    juce::Component& component;
};

// A document with every kind of note the layer draws: bent notes with handles, straight ones, a
// custom gradient, a ghost, a chopped note and one with a pitch LFO.
NoteList testDocument()
{
    NoteList notes;
    for (int i = 0; i < 60; ++i)
    {
        auto note = makeNote (52 + (i * 5) % 22, i * 0.6, 1.0 + (i % 4) * 0.5);
        note.pitchPoints = { pt (0.0, 0.0), pt (0.5, ((i % 5) - 2.0) * 0.4, -0.15, 0.3, 0.15, -0.3), pt (1.0, (i % 3) * 0.3) };
        notes.push_back (note);
    }
    for (int i = 0; i < 20; ++i)
        notes.push_back (makeNote (55 + i % 15, i * 1.7 + 0.3, 0.75));

    auto gradient = makeNote (66, 6.0, 3.0);
    gradient.customColour = true;
    gradient.colourA = 0xffff4400u;
    gradient.colourB = 0xff2200ffu;
    notes.push_back (gradient);

    auto ghost = makeNote (62, 12.0, 2.0);
    ghost.ghosted = true;
    notes.push_back (ghost);

    auto chopped = makeNote (60, 16.0, 4.0);
    chopped.pitchPoints = { pt (0.0, 0.0), pt (1.0, 2.0) };
    chopped.chopEnabled = true;
    chopped.chop.gap = 0.1;
    chopped.chop.slicePositions = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    notes.push_back (chopped);

    auto lfo = makeNote (58, 22.0, 4.0);
    lfo.pitchPoints = { pt (0.0, 0.0), pt (1.0, 0.0) };
    PitchLfoRegion region;
    region.t0 = 0.2;
    region.t1 = 0.8;
    for (int k = 0; k <= 12; ++k)
        region.generatedPoints.push_back (pt (0.2 + 0.05 * k, (k % 2) ? 0.5 : -0.5));
    lfo.pitchLfos.push_back (region);
    notes.push_back (lfo);
    return notes;
}

// A 1192 x 670 roll: 32 px per beat and rows of 24 px, so whole-pixel scrolls are exact numbers.
class RollNotesLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.replaceAll (testDocument());
        roll = makeRoll();
    }

    void TearDown() override
    {
        roll.reset();
    }

    std::unique_ptr<PianoRollEditor> makeRoll()
    {
        auto r = std::make_unique<PianoRollEditor> (store);
        r->setSize (1192, 670);
        r->attachProcessor (link, nullptr, nullptr);
        return r;
    }

    static juce::Image paint (PianoRollEditor& r)
    {
        juce::Image image (juce::Image::ARGB, 1192, 670, true);
        juce::Graphics g (image);
        r.paintEntireComponent (g, true);
        return image;
    }

    // What a roll that never painted shows in the same view, selection, tool and transport.
    juce::Image freshPaint()
    {
        auto fresh = makeRoll();
        fresh->view = roll->view;
        fresh->selection = roll->selection;
        fresh->currentTool = roll->currentTool;
        fresh->appearance = roll->appearance;
        fresh->transport = roll->transport;
        fresh->lane = roll->lane;
        fresh->gestures.appendMarkerHoverNoteId = roll->gestures.appendMarkerHoverNoteId;
        fresh->gestures.curveExtendHandleHover = roll->gestures.curveExtendHandleHover;
        fresh->mouse.lfoDialog = roll->mouse.lfoDialog;
        return paint (*fresh);
    }

    // How far (in levels of the worst channel) each pixel of `kept` lies outside what the fresh
    // picture has there and around it (its 3 x 3 neighbourhood): 0 where it matches.
    static std::vector<int> mismatches (const juce::Image& kept, const juce::Image& fresh)
    {
        const juce::Image::BitmapData k (kept, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData f (fresh, juce::Image::BitmapData::readOnly);
        std::vector<int> off;
        for (int y = 0; y < kept.getHeight(); ++y)
            for (int x = 0; x < kept.getWidth(); ++x)
            {
                const auto p = k.getPixelColour (x, y);
                int lo[3] = { 255, 255, 255 }, hi[3] = { 0, 0, 0 };
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const auto q = f.getPixelColour (juce::jlimit (0, kept.getWidth() - 1, x + dx),
                                                         juce::jlimit (0, kept.getHeight() - 1, y + dy));
                        const int channels[3] = { q.getRed(), q.getGreen(), q.getBlue() };
                        for (int c = 0; c < 3; ++c)
                        {
                            lo[c] = std::min (lo[c], channels[c]);
                            hi[c] = std::max (hi[c], channels[c]);
                        }
                    }
                const int mine[3] = { p.getRed(), p.getGreen(), p.getBlue() };
                int worst = 0;
                for (int c = 0; c < 3; ++c)
                    worst = std::max ({ worst, lo[c] - mine[c], mine[c] - hi[c] });
                if (worst > 0)
                    off.push_back (worst);
            }
        return off;
    }

    // Whether `kept` shows what `fresh` shows. Where the kept picture was drawn again up to a
    // place that cuts a shape, the renderer leaves 1/256 of the shape's cover off the clip's last
    // column, and it flattens curves a little differently at different places: so a pixel may
    // differ by 2 levels, and a few lone pixels on curved edges by a few more. A note, a shadow or
    // a label missing, moved or drawn twice changes many pixels or changes them by more.
    static bool showsTheSame (const juce::Image& kept, const juce::Image& fresh)
    {
        int small = 0;
        for (const int off : mismatches (kept, fresh))
        {
            if (off > 12)
                return false;
            small += off > 2 ? 1 : 0;
        }
        return small <= 6;
    }

    PlainPaintSettings plainSettings;
    NoteStore store;
    FakeProcessorLink link;
    std::unique_ptr<PianoRollEditor> roll;
};

// The id of the note at a place in the store's list.
int idAt (const NoteStore& store, size_t index)
{
    return store.getNotes()[index].id;
}

struct LayerStep
{
    const char* scene;
    std::function<void (PianoRollEditor&, NoteStore&)> change;
};

TEST_F (RollNotesLayerTest, EveryPaintShowsWhatAFreshRollShows)
{
    const std::vector<LayerStep> steps {
        { "first paint", [] (PianoRollEditor&, NoteStore&) {} },
        { "one note selected", [] (PianoRollEditor& r, NoteStore& s) { r.selection.selectedNoteId = idAt (s, 3); r.selection.selectedNoteIds = { idAt (s, 3) }; } },
        { "three notes selected", [] (PianoRollEditor& r, NoteStore& s) { r.selection.selectedNoteIds = { idAt (s, 3), idAt (s, 10), idAt (s, 61) }; } },
        { "a pitch point selected", [] (PianoRollEditor& r, NoteStore& s) { selectPitchPoints (r.selection, s, { { idAt (s, 10), 1 } }); } },
        { "the selection cleared", [] (PianoRollEditor& r, NoteStore& s) { r.selection.clear(); } },
        { "a note moved", [] (PianoRollEditor&, NoteStore& s) { s.moveNote (idAt (s, 5), 70, 9.0); } },
        { "a note deleted", [] (PianoRollEditor&, NoteStore& s) { s.removeNote (idAt (s, 7)); } },
        { "a note added", [] (PianoRollEditor&, NoteStore& s) { s.addNote (makeNote (64, 2.0, 3.0)); } },
        { "the point tool with its marker hovered", [] (PianoRollEditor& r, NoteStore& s) { r.currentTool = PianoRollEditor::Tool::point; r.gestures.appendMarkerHoverNoteId = idAt (s, 12); } },
        { "the pencil again with a chevron hovered", [] (PianoRollEditor& r, NoteStore& s) { r.currentTool = PianoRollEditor::Tool::pencil; r.selection.selectedNoteId = idAt (s, 12); r.gestures.curveExtendHandleHover = true; } },
        { "scrolled right 32 px", [] (PianoRollEditor& r, NoteStore&) { r.view.scrollBeat = 1.0f; } },
        { "scrolled right 80 px more", [] (PianoRollEditor& r, NoteStore&) { r.view.scrollBeat = 3.5f; } },
        { "scrolled left 64 px in steps of a third of a pixel", [] (PianoRollEditor& r, NoteStore&) {
              for (int i = 0; i < 191; ++i)
              {
                  r.view.scrollBeat -= 1.0f / 96.0f;
                  if (i % 15 == 0)
                      paint (r);
              }
              r.view.scrollBeat = 1.5f; } },
        { "scrolled up 120 px", [] (PianoRollEditor& r, NoteStore&) { r.view.scrollRow = 50.0f; } },
        { "scrolled down 60 px", [] (PianoRollEditor& r, NoteStore&) { r.view.scrollRow = 52.5f; } },
        { "a note selected after scrolling", [] (PianoRollEditor& r, NoteStore& s) { r.selection.selectedNoteId = idAt (s, 20); r.selection.selectedNoteIds = { idAt (s, 20) }; } },
        { "a note moved after scrolling", [] (PianoRollEditor&, NoteStore& s) { s.moveNote (idAt (s, 21), 60, 4.0); } },
        { "an LFO dialog previewing over its note", [] (PianoRollEditor& r, NoteStore& s) {
              auto& edit = r.mouse.lfoDialog;
              const auto notes = s.getNotes();
              auto withRegion = *std::find_if (notes.begin(), notes.end(), [] (const NoteData& n) { return ! n.pitchLfos.empty(); });
              withRegion.pitchLfos[0].key = 7;
              s.updateNote (withRegion.id, withRegion);
              edit.noteId = withRegion.id;
              edit.regionKey = 7;
              for (int k = 0; k <= 16; ++k)
                  edit.previewPoints.push_back (pt (0.1 + 0.05 * k, (k % 2) ? 2.5 : -2.5));
          } },
        { "its preview moved", [] (PianoRollEditor& r, NoteStore&) {
              for (auto& point : r.mouse.lfoDialog.previewPoints)
                  point.value *= 0.5;
          } },
        { "the LFO dialog closed", [] (PianoRollEditor& r, NoteStore&) { r.mouse.lfoDialog = {}; } },
        { "zoomed in", [] (PianoRollEditor& r, NoteStore& s) { r.view.horizontalZoom = 3.0f; r.view.verticalZoom = 6.0f; } },
        { "the lane opened", [] (PianoRollEditor& r, NoteStore& s) { r.lane.laneExpanded = true; } },
        { "playing and following the playhead", [] (PianoRollEditor& r, NoteStore&) {
              // Each step moves the playhead, and with it the view, by whole pixels (scrolled by
              // fractions of a pixel, the picture's notes lie up to half a pixel from a fresh
              // drawing's).
              r.view.followMode = PianoRollEditor::FollowMode::playhead;
              const auto g = r.geometry();
              const double start = r.view.scrollBeat + (double) g.totalBeats / g.horizontalZoom * 0.5;
              r.setTransport (start, true);
              paint (r);
              for (int step = 1; step <= 4; ++step)
              {
                  r.setTransport (start + step * 0.0625, true);
                  paint (r);
              }
              r.setTransport (start + 0.625, true); } },
        { "stopped", [] (PianoRollEditor& r, NoteStore&) { r.setTransport (r.getPlayPosition(), false); } },
    };

    for (const auto& step : steps)
    {
        step.change (*roll, store);
        const auto kept = paint (*roll);
        EXPECT_TRUE (showsTheSame (kept, freshPaint())) << step.scene;
    }
}

TEST_F (RollNotesLayerTest, WhilePlayingTheRollRepaintsOnlyWhatTheTransportMoved)
{
    roll->setVisible (true);
    auto* recorder = new RepaintRecorder (*roll);
    roll->setCachedComponentImage (recorder);

    const auto repaintedAfter = [&] (double position, bool playing)
    {
        recorder->areas.clear();
        roll->setTransport (position, playing);
        roll->repaintPlayback();
        return recorder->areas;
    };
    // Every pixel that changed lies in what was repainted.
    const auto covers = [] (const juce::RectangleList<int>& area, const juce::Image& before, const juce::Image& after)
    {
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y) && ! area.containsPoint ({ x, y }))
                    return false;
        return true;
    };

    EXPECT_EQ (repaintedAfter (2.0, true).getBounds(), roll->getLocalBounds()) << "playback starts: all of it";
    auto before = paint (*roll);

    EXPECT_TRUE (repaintedAfter (2.0, true).isEmpty()) << "nothing moved";

    // The playhead moved over a note: its two strips and the keys it lit or left.
    const auto strips = repaintedAfter (8.3, true);
    auto after = paint (*roll);
    EXPECT_TRUE (covers (strips, before, after));
    int stripsArea = 0;
    for (const auto& r : strips)
        stripsArea += r.getWidth() * r.getHeight();
    EXPECT_LT (stripsArea, 1192 * 670 / 10);
    before = after;

    // Following the playhead moves everything below the playback bar, and nothing above it.
    roll->view.followMode = PianoRollEditor::FollowMode::playhead;
    const auto followed = repaintedAfter (12.0, true);
    after = paint (*roll);
    EXPECT_TRUE (covers (followed, before, after));
    EXPECT_FALSE (followed.intersectsRectangle ({ 0, 0, 1192, 44 }));
    EXPECT_FALSE (followed.isEmpty());
    before = after;

    EXPECT_TRUE (repaintedAfter (12.0, true).isEmpty()) << "the view stays centred on a still playhead";

    // An edit while playing shows at once.
    store.moveNote (idAt (store, 2), 70, 12.0);
    EXPECT_EQ (repaintedAfter (12.0, true).getBounds(), roll->getLocalBounds());
    paint (*roll);

    EXPECT_EQ (repaintedAfter (12.0, false).getBounds(), roll->getLocalBounds()) << "stopping takes the playhead away";
}
} // namespace
