#include "tests/transforms/WavePartGestures.h"

#include "engine/NoteEquality.h"
#include "engine/WaveParts.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>

// A pitch LFO over a note whose pitch curve lost every point rides the note's own pitch: once every
// point is deleted from under it, its wave is laid again about that pitch, and what later reads the
// curve beneath it (a trim that ends it short, a cut through it) reads that pitch too.
namespace
{
using namespace entrypoints;

// A note over beats 1..13 whose eight pitch points at note times 0, .2, .29, .46, .57, .71, .85 and 1
// lie off any pattern, straight between them (so a reading of them is exact), with an LFO over
// points 1..6 (beats 3.4..11.2, 3.3 cycles). Its first point lies off the note's own pitch: the points
// go last to first, so the curve the wave rides before the last one goes is not that pitch.
int noteWithAWaveOverPoints (EntryWorld& w)
{
    w.roll->view.horizontalZoom = 4.0f;
    const double times[] = { 0.0, 0.2, 0.29, 0.46, 0.57, 0.71, 0.85, 1.0 };
    const double values[] = { 0.4, 0.6, 1.3, 0.9, 1.7, 1.2, 1.4, 0.0 };
    PointList curve;
    for (size_t i = 0; i < std::size (times); ++i)
        curve.push_back (pt (times[i], values[i]));
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 12.0, curve);
    layLfo (w, id, Curve::pitch, 1, 6, { 0.9, 3.3 });
    return id;
}

// Every pitch point selected with the point tool and deleted with the Delete key, in one undo step.
// The wave, laid on the curve, played the curve plus its swing at each of its points; it plays its
// swing alone there now, about the note's own pitch.
void deleteEveryPointUnderTheWave (EntryWorld& w, int id)
{
    const auto laid = stored (w, id);
    ASSERT_EQ (laid.pitchLfos.size(), 1u);
    const auto wave = laid.pitchLfos.front().generatedPoints;
    ASSERT_GT (wave.size(), 8u);
    const auto depth = w.store.undoDepth();

    focus (w, id, ExpressionLaneState::pressure);
    w.roll->currentTool = PianoRollEditor::Tool::point;
    std::set<std::pair<int, int>> every;
    for (int i = 0; i < (int) laid.pitchPoints.size(); ++i)
        every.insert ({ id, i });
    selectPitchPoints (w.roll->selection, w.store, every);
    w.key (juce::KeyPress::deleteKey);
    drainMessages();
    w.roll->currentTool = PianoRollEditor::Tool::pencil;
    w.roll->syncNotesFromModel();

    const auto deleted = stored (w, id);
    ASSERT_TRUE (deleted.pitchPoints.empty());
    ASSERT_EQ (deleted.pitchLfos.size(), 1u) << "the region stays";
    EXPECT_EQ (w.store.undoDepth(), depth + 1) << "one undo step";
    for (const auto& p : wave)
        EXPECT_NEAR (exactreading::pitchAt (deleted, p.time), exactreading::pitchAt (laid, p.time) - exactreading::pitch (laid.pitchPoints, p.time), 1.0e-9)
            << "the wave at note time " << p.time;
}

// Where the pencil takes the end of a note without points: its body just inside its end, on its row
// (the wave ends before it).
juce::Point<float> endZonePlace (const EntryWorld& w, const NoteData& note)
{
    return { w.roll->beatToX (note.startBeat + note.lengthBeats) - 2.0f, placeOnNote (w, note, 1.0, 0.0).y };
}

// What the note plays over [from, to] is what `expected` plays there, read to the last digit.
void expectPlaysAs (const NoteData& note, const NoteData& expected, double from, double to, const std::string& after)
{
    for (int k = 0; k <= 400; ++k)
    {
        const double beat = from + (to - from) * (k + 0.31) / 401.0;
        EXPECT_NEAR (exactlyPlays (note, Curve::pitch, beat), exactlyPlays (expected, Curve::pitch, beat), 1.0e-6) << after << ", at beat " << beat;
    }
}

// Beyond its end, a part left of the wave keeps the curve its whole rode there: once the points
// went, the note's own pitch (a pitch curve is an offset from it). It plays nowhere while the part
// ends where it does, but it is what the part lays its wave on when laid again.
void expectTheWaveRodeTheOwnPitchBeyondTheEnd (const NoteData& note, const std::string& after)
{
    ASSERT_EQ (note.pitchLfos.size(), 1u) << after;
    const auto& part = note.pitchLfos.front();
    ASSERT_GT (part.waveAfter, 0.0) << after << ": a part whose wave goes on past its end";
    constexpr double ownPitch = 0.0;
    const auto rode = wholeBaseOf (part, [&note] (double t) { return exactreading::pitch (note.pitchPoints, t); });
    const double stretchEnd = WaveStretch::of (part).timeAt (1.0);
    for (int k = 0; k < 40; ++k)
    {
        const double t = part.t1 + (stretchEnd - part.t1) * (k + 0.37) / 40.0;
        EXPECT_NEAR (rode (t), ownPitch, 1.0e-9) << after << ", beyond the part's end at note time " << t;
    }
}

// The note whose points go: the whole, or the right-hand note of a cut through its wave with Alt at beat
// 6.37, whose part keeps what the whole's wave rode before the cut.
enum class Target
{
    theWhole,
    theCutsRightNote
};

// What follows the deletion: the note's end dragged far into the wave and back to where it was
// pressed (nothing changes, no undo step), or released there with Alt (the note plays what it
// played where it still lies), or the cut tool through the wave with Alt (each side plays what the
// note played on its side); and so again once the host's save and load has laid the waves again.
// Beat 8.3964 lies 2.11 cycles into the wave, off its turns and crossings.
enum class After
{
    farAndBack,
    aTrimIntoTheWave,
    aCutThroughTheWave
};

constexpr double intoTheWave = 8.3964;

class EveryPointDeleted : public ::testing::TestWithParam<std::tuple<Target, After>>
{
};

TEST_P (EveryPointDeleted, LeavesTheWaveOnTheNotesOwnPitch)
{
    const auto [target, after] = GetParam();
    EntryWorld w;
    int id = noteWithAWaveOverPoints (w);
    if (HasFatalFailure())
        return;
    if (target == Target::theCutsRightNote)
    {
        const auto whole = stored (w, id);
        cutDownThrough (w, 6.37, w.roll->noteToY (whole.noteNumber + 4) - 15.0f, w.roll->noteToY (whole.noteNumber) + w.roll->getRowHeight() + 15.0f, altHeld);
        const auto left = noteStartingAt (w, whole.startBeat);
        ASSERT_TRUE (left.has_value() && left->lengthBeats < whole.lengthBeats) << "the note was cut";
        const auto right = noteStartingAt (w, left->startBeat + left->lengthBeats);
        ASSERT_TRUE (right.has_value());
        ASSERT_EQ (right->pitchLfos.size(), 1u);
        ASSERT_NE (right->pitchLfos.front().waveBefore, 0.0) << "a part of the whole's wave";
        id = right->id;
    }
    deleteEveryPointUnderTheWave (w, id);
    if (HasFatalFailure())
        return;
    const auto note = stored (w, id);
    const double start = note.startBeat, end = note.startBeat + note.lengthBeats;
    const auto depth = w.store.undoDepth();

    // The notes starting at these beats play what the note played over their spans.
    const auto expectNotesPlayAsBefore = [&] (const std::vector<double>& starts, const std::string& what)
    {
        for (size_t i = 0; i < starts.size(); ++i)
        {
            const auto n = noteStartingAt (w, starts[i]);
            ASSERT_TRUE (n.has_value()) << what << ": a note starts at " << starts[i];
            expectPlaysAs (*n, note, n->startBeat, n->startBeat + n->lengthBeats, what);
        }
    };

    if (after == After::aCutThroughTheWave)
    {
        cutDownThrough (w, intoTheWave, w.roll->noteToY (note.noteNumber + 3) - 15.0f,
                        w.roll->noteToY (note.noteNumber - 2) + w.roll->getRowHeight() + 15.0f, altHeld);
        const auto left = noteStartingAt (w, start);
        ASSERT_TRUE (left.has_value() && left->lengthBeats < note.lengthBeats) << "the note was cut";
        const double cut = left->startBeat + left->lengthBeats;
        expectNotesPlayAsBefore ({ start, cut }, "the cut");
        expectTheWaveRodeTheOwnPitchBeyondTheEnd (*noteStartingAt (w, start), "the cut's left-hand note");
        saveAndLoad (w);
        expectNotesPlayAsBefore ({ start, cut }, "the cut, then the save and load");
        return;
    }

    focus (w, id, ExpressionLaneState::pressure);
    const auto from = endZonePlace (w, note);
    const float into = w.roll->beatToX (intoTheWave);
    outAndBack (w, from, into, after == After::farAndBack ? from.x : into, altHeld, 3);
    const auto now = stored (w, id);
    if (after == After::farAndBack)
    {
        EXPECT_TRUE (Exactly::same (now, note)) << sameNote (now, note).message();
        EXPECT_EQ (w.store.undoDepth(), depth) << "no undo step";
        return;
    }
    ASSERT_NEAR (now.startBeat + now.lengthBeats, intoTheWave, 0.01) << "the end moved";
    ASSERT_LT (now.startBeat + now.lengthBeats, end);
    expectNotesPlayAsBefore ({ start }, "the trim");
    expectTheWaveRodeTheOwnPitchBeyondTheEnd (now, "the trim");
    saveAndLoad (w);
    expectNotesPlayAsBefore ({ start }, "the trim, then the save and load");
}

INSTANTIATE_TEST_SUITE_P (Table, EveryPointDeleted,
                          ::testing::Combine (::testing::Values (Target::theWhole, Target::theCutsRightNote),
                                              ::testing::Values (After::farAndBack, After::aTrimIntoTheWave, After::aCutThroughTheWave)),
                          [] (const ::testing::TestParamInfo<std::tuple<Target, After>>& row)
                          {
                              const std::string on = std::get<0> (row.param) == Target::theWhole ? "OfTheWhole_" : "OfTheCutsRightNote_";
                              switch (std::get<1> (row.param))
                              {
                                  case After::farAndBack: return on + "TheEndDraggedFarAndBack";
                                  case After::aTrimIntoTheWave: return on + "TheEndTrimmedIntoTheWave";
                                  case After::aCutThroughTheWave: break;
                              }
                              return on + "ACutThroughTheWave";
                          });
} // namespace

namespace
{
// "Edit LFO..." of the note menu over such a wave opens on points of its own at the region's ends,
// on the note's own pitch: applied as it opens, the note plays as before over the region's span;
// with new cycles, the region keeps its span and rides that pitch.
TEST (EveryPointDeletedThenEditLfo, OpensOnTheRegionsOwnSpanAboutTheNotesPitch)
{
    EntryWorld w;
    const int id = noteWithAWaveOverPoints (w);
    if (HasFatalFailure())
        return;
    deleteEveryPointUnderTheWave (w, id);
    if (HasFatalFailure())
        return;
    const auto before = stored (w, id);
    const auto region = before.pitchLfos.front();

    ASSERT_TRUE (openEditLfo (w, id, Curve::pitch));
    press (shown<LFODialog> (w)->applyButton);
    drainMessages();
    const auto applied = stored (w, id);
    ASSERT_EQ (applied.pitchLfos.size(), 1u);
    EXPECT_EQ (applied.pitchLfos.front().t0, region.t0);
    EXPECT_EQ (applied.pitchLfos.front().t1, region.t1);
    expectPlaysAs (applied, before, before.startBeat, before.startBeat + before.lengthBeats, "Edit LFO... applied as it opens");

    ASSERT_TRUE (openEditLfo (w, id, Curve::pitch));
    shown<LFODialog> (w)->cyclesSlider.setValue (4.7, juce::sendNotificationSync);
    press (shown<LFODialog> (w)->applyButton);
    drainMessages();
    const auto changed = stored (w, id);
    ASSERT_EQ (changed.pitchLfos.size(), 1u);
    const auto& edited = changed.pitchLfos.front();
    EXPECT_EQ (edited.t0, region.t0);
    EXPECT_EQ (edited.t1, region.t1);
    EXPECT_DOUBLE_EQ (edited.cycles, 4.7);
    auto riding = edited;
    riding.generatedPoints = generateLfoPoints (edited, pitchWaveBase ({}, edited.t0, 0.0, edited.t1, 0.0));
    for (int k = 0; k <= 300; ++k)
    {
        const double t = edited.t0 + (edited.t1 - edited.t0) * (k + 0.43) / 301.0;
        EXPECT_NEAR (exactreading::pitch (edited.generatedPoints, t), exactreading::pitch (riding.generatedPoints, t), 1.0e-9)
            << "the new wave about the note's own pitch, at note time " << t;
    }
}
} // namespace
