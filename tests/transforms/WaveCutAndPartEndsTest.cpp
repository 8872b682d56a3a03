#include "tests/transforms/WavePartGestures.h"
#include "tests/transforms/WhatPlays.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>

// Two things a wave leaves on a note that a later gesture must read as the note shows them:
//   - a note whose pitch points were all deleted under a pitch LFO shows its wave, not its row:
//     the cut tool follows the wave, so a short stroke across the wave cuts the note and one
//     across the row beside the wave does not;
//   - a lane part whose own point at its cut end went lies on no point there any more: "Edit
//     LFO..." opens on the part's own end, never on the drawn point that stands at that time, so
//     the part applied as it opens plays what it played.
namespace
{
using namespace entrypoints;

// A note over beats 1..13 with a pitch LFO of 2.3 semitones over its points 1..6 (beats
// 3.4..11.2), then every pitch point deleted with the point tool and Delete: the wave rides the
// note's own pitch.
int noteWithAWaveAndNoPoints (EntryWorld& w)
{
    w.roll->view.horizontalZoom = 4.0f;
    const double times[] = { 0.0, 0.2, 0.29, 0.46, 0.57, 0.71, 0.85, 1.0 };
    const double values[] = { 0.3, 0.5, 0.2, 0.6, 0.1, 0.4, 0.3, 0.0 };
    PointList curve;
    for (size_t i = 0; i < std::size (times); ++i)
        curve.push_back (pt (times[i], values[i]));
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 12.0, curve);
    layLfo (w, id, Curve::pitch, 1, 6, { 2.3, 3.3 });
    focus (w, id, ExpressionLaneState::pressure);
    w.roll->currentTool = PianoRollEditor::Tool::point;
    std::set<std::pair<int, int>> every;
    for (int i = 0; i < (int) std::size (times); ++i)
        every.insert ({ id, i });
    selectPitchPoints (w.roll->selection, w.store, every);
    w.key (juce::KeyPress::deleteKey);
    drainMessages();
    w.roll->selection.selectedPointKeys.clear();
    w.roll->syncNotesFromModel();
    return id;
}

// A stroke of the cut tool straight down through the note at `beat`, 12 pixels either side of
// `pitch` semitones above the note's row (free of the grid).
void strokeAcross (EntryWorld& w, const NoteData& note, double beat, double pitch)
{
    w.roll->currentTool = PianoRollEditor::Tool::cut;
    const float y = w.roll->noteToY (note.noteNumber) + 0.5f * w.roll->getRowHeight() - (float) pitch * w.roll->getRowHeight();
    cutDownThrough (w, beat, y - 12.0f, y + 12.0f, altHeld);
}

TEST (AWaveOverANoteWithoutPoints, TheCutToolFollowsTheWaveNotTheRow)
{
    struct Row
    {
        const char* what;
        bool acrossTheWave, cuts;
    };
    for (const auto& row : { Row { "a stroke across the wave, clear of the row", true, true },
                             Row { "a stroke across the row, clear of the wave", false, false } })
    {
        SCOPED_TRACE (row.what);
        EntryWorld w;
        const int id = noteWithAWaveAndNoPoints (w);
        if (HasFatalFailure())
            return;
        const auto note = stored (w, id);
        ASSERT_TRUE (note.pitchPoints.empty());
        ASSERT_EQ (note.pitchLfos.size(), 1u);
        ASSERT_FALSE (note.pitchLfos.front().generatedPoints.empty());

        // Where the wave swings furthest from the row inside the region, away from its ends.
        const auto& r = note.pitchLfos.front();
        double peakAt = -1.0, peak = 0.0;
        for (int k = 1; k < 400; ++k)
        {
            const double t = r.t0 + (r.t1 - r.t0) * (0.1 + 0.8 * (k + 0.37) / 400.0);
            const double v = exactlyPlaysAt (note, Curve::pitch, t);
            if (std::abs (v) > std::abs (peak))
            {
                peak = v;
                peakAt = t;
            }
        }
        ASSERT_GT (std::abs (peak), 1.8) << "the wave lies well off the row";
        const double beat = note.startBeat + peakAt * note.lengthBeats;
        strokeAcross (w, note, beat, row.acrossTheWave ? peak : 0.0);

        const auto notes = w.store.getNotes();
        if (! row.cuts)
        {
            ASSERT_EQ (notes.size(), 1u) << "the note stays whole";
            continue;
        }
        ASSERT_EQ (notes.size(), 2u) << "the note was cut";
        const auto left = noteStartingAt (w, note.startBeat);
        ASSERT_TRUE (left.has_value());
        EXPECT_NEAR (left->startBeat + left->lengthBeats, beat, 2.0 / w.roll->getPixelsPerBeat()) << "cut where the stroke crossed the wave";
    }
}

//==============================================================================
// A note over beats 1..13 whose pressure curve has points at note times 0, .17, .36, .52, .69,
// .83 and 1, with an LFO over points 1..5 (beats 3.04..10.96), cut free of the grid at beat 6.37
// inside it.
struct CutPart
{
    EntryWorld w;
    NoteData whole, left, right;

    CutPart()
    {
        w.roll->view.horizontalZoom = 4.0f;
        const PointList curve { pt (0.0, 0.31), pt (0.17, 0.56), pt (0.36, 0.38), pt (0.52, 0.61), pt (0.69, 0.42), pt (0.83, 0.55), pt (1.0, 0.5) };
        const int id = noteWithPoints (w, Curve::pressure, 1.0, 12.0, curve);
        layLfo (w, id, Curve::pressure, 1, 5, { 2.1, 3.3 });
        whole = stored (w, id);
        cutDownThrough (w, whole, 6.37, altHeld);
        const auto l = noteStartingAt (w, 1.0);
        const auto r = l.has_value() ? noteStartingAt (w, l->startBeat + l->lengthBeats) : std::nullopt;
        if (l.has_value() && r.has_value())
        {
            left = *l;
            right = *r;
        }
    }
};

// The point of the piece's pressure curve with this key, deleted on the lane as a user deletes it:
// selected, and Delete.
void deleteLanePoint (EntryWorld& w, int id, uint32_t key)
{
    focus (w, id, ExpressionLaneState::pressure);
    const int index = indexOfKey (stored (w, id).pressurePoints, key);
    ASSERT_GE (index, 0);
    selectLanePoints (w.roll->lane, w.roll->noteStore, id, { index });
    w.key (juce::KeyPress::deleteKey);
    drainMessages();
}

TEST (ALanePartWhoseOwnEndPointWent, EditLfoOpensOnThePartsOwnEndNotOnTheDrawnPointThere)
{
    for (const bool onLeft : { true, false })
    {
        SCOPED_TRACE (onLeft ? "the left piece's end" : "the right piece's start");
        CutPart cut;
        if (HasFatalFailure())
            return;
        auto& w = cut.w;
        ASSERT_GT (cut.right.lengthBeats, 0.0) << "the note was cut";
        const auto& piece = onLeft ? cut.left : cut.right;
        ASSERT_EQ (piece.exprLfos.size(), 1u);
        const auto& part = piece.exprLfos.front();
        const uint32_t own = onLeft ? part.pointKey1 : part.pointKey0;
        const double end = onLeft ? part.t1 : part.t0;
        ASSERT_EQ (end, onLeft ? 1.0 : 0.0) << "the part ends at the cut";

        deleteLanePoint (w, piece.id, own);
        if (HasFatalFailure())
            return;
        const auto before = stored (w, piece.id);
        ASSERT_EQ (indexOfKey (before.pressurePoints, own), -1) << "the part's own point went";
        ASSERT_EQ (before.exprLfos.size(), 1u) << "the part stays";
        // A drawn point stands at that time, holding another value than the part's end.
        const auto drawn = std::find_if (before.pressurePoints.begin(), before.pressurePoints.end(),
                                         [end] (const PitchPoint& p) { return p.time == end; });
        ASSERT_NE (drawn, before.pressurePoints.end()) << "the drawn curve's point at the cut";
        const double partEnd = onLeft ? before.exprLfos.front().v1 : before.exprLfos.front().v0;
        ASSERT_GT (std::abs (drawn->value - partEnd), 0.02);

        ASSERT_TRUE (editLfoUnchanged (w, piece.id, Curve::pressure));
        const auto after = stored (w, piece.id);
        ASSERT_EQ (after.exprLfos.size(), 1u);
        EXPECT_NEAR (onLeft ? after.exprLfos.front().v1 : after.exprLfos.front().v0, partEnd, 1.0e-9) << "the part's end keeps its value";
        EXPECT_TRUE (playsAsBefore (before, after)) << "applied as it opens, the part plays what it played";
    }
}
} // namespace
