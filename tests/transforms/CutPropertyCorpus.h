#pragma once

// Documents of many shapes for the property test to work on beside its fixtures, each put into a
// world as the program takes a document in: the fuzz-corpus generator's saved state and note file
// read by the program's own readers, notes as the recorder writes them, steps on every curve,
// regions on every lane, perpendicular waves (which only a loaded document holds), and what each
// generator dialog makes. Every document is made the same way on every run.

#include "tests/transforms/WavePartGestures.h"

#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/SavedState.h"
#include "formats/MpeJsonFile.h"
#include "generators/WaveformShapes.h"

#include <cmath>
#include <vector>

namespace entrypoints
{
namespace corpus
{
// A plain note the user coloured: the rows that reset a colour have something to reset.
inline NoteData colouredNote (int number, double start, double length)
{
    auto n = makeNote (number, start, length);
    n.customColour = true;
    n.colourA = 0xff2e9d6b;
    n.colourB = 0xff1b6b47;
    return n;
}

// A file the fuzz-corpus generator (scripts/make_fuzz_corpus.py) keeps in the repository.
inline juce::MemoryBlock corpusFile (const char* path)
{
    juce::MemoryBlock block;
    juce::File (KESTRELUNE_SOURCE_DIR).getChildFile ("tests/fuzz/corpus").getChildFile (path).loadFileAsData (block);
    return block;
}

// The regions a document read from outside carries hold the waves their settings lay (the corpus's
// own are written by hand): laid as the program lays them, on the curves they ride.
inline void layItsWaves (NoteData& n)
{
    for (auto& r : n.pitchLfos)
        r.generatedPoints = laidAgain (n, r);
    for (auto& r : n.exprLfos)
        r.generatedPoints = laidAgain (n, r);
}

// The generator's full saved state (read as a host hands it back) and its note file with two notes,
// read by the program's readers, the note file's notes a few bars later.
inline void fuzzCorpusDocuments (EntryWorld& w)
{
    const auto state = corpusFile ("saved_state/block_full");
    ASSERT_GT (state.getSize(), 1u) << "the corpus's saved state";
    // The generator puts a byte in front that picks the form: the block itself follows.
    const auto parsed = SavedState::parseStateBlock (static_cast<const char*> (state.getData()) + 1, state.getSize() - 1);
    ASSERT_NE (parsed, nullptr);
    ASSERT_FALSE (parsed->notes.empty());
    for (auto n : parsed->notes)
    {
        layItsWaves (n);
        w.add (n);
    }
    const auto file = corpusFile ("mpe_json/two_notes.mpe");
    const auto read = parseMpeJson (file.getData(), file.getSize());
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    ASSERT_FALSE (read.notes.empty());
    for (auto n : read.notes)
    {
        n.startBeat += 8.0;
        layItsWaves (n);
        w.add (n);
    }
}

// A value as a controller of `bits` sends it over `range` from `lowest`.
inline double stepped (double v, int bits, double lowest, double range)
{
    const double steps = (double) ((1 << bits) - 1);
    return lowest + range * std::round (juce::jlimit (0.0, 1.0, (v - lowest) / range) * steps) / steps;
}

// A curve as the recorder writes it: a point every `every` of the note's length, the value as a
// controller of `bits` sends it (so neighbours repeat where it held still), no handles.
template <typename Signal>
PointList recorded (int count, int bits, double lowest, double range, Signal&& signal)
{
    PointList curve;
    for (int i = 0; i < count; ++i)
    {
        const double t = i / (count - 1.0);
        curve.push_back (plainPoint (t, stepped (signal (t), bits, lowest, range)));
    }
    return curve;
}

// Notes as a recording leaves them: a slow bend up with a vibrato, 14-bit over +-48 semitones; the
// pressure and slide 7-bit, holding still for stretches; regions laid on them through the dialog.
inline void recordedBends (EntryWorld& w)
{
    auto n = makeNote (60, 2.0, 4.37);
    n.pitchPoints = recorded (47, 14, -48.0, 96.0, [] (double t)
                              { return 1.7 * juce::jlimit (0.0, 1.0, (t - 0.21) / 0.33) + 0.31 * std::sin (t * 41.0) * (t > 0.5 ? 1.0 : 0.2); });
    n.pressurePoints = recorded (39, 7, 0.0, 1.0, [] (double t) { return t < 0.4 ? 0.62 : 0.62 - 0.5 * (t - 0.4) + 0.04 * std::sin (t * 23.0); });
    n.pressureEdited = true;
    n.slidePoints = recorded (21, 7, 0.0, 1.0, [] (double t) { return t < 0.55 ? 0.3 : 0.3 + 0.9 * (t - 0.55); });
    n.slideEdited = true;
    const int id = w.add (n);
    layLfo (w, id, Curve::pitch, 9, 23, { 0.7, 3.3 });
    layLfo (w, id, Curve::pressure, 5, 17, { 1.9, 2.6, false, true });
    layLfo (w, id, Curve::slide, 13, 19, { 1.4, 1.7, true });

    auto short_ = makeNote (64, 7.13, 1.61);
    short_.pitchPoints = recorded (13, 14, -48.0, 96.0, [] (double t) { return -0.9 * t * t + 0.05 * std::sin (t * 17.0); });
    const int second = w.add (short_);
    layLfo (w, second, Curve::pitch, 3, 8, { 0.4, 2.3, true });
    w.add (colouredNote (55, 3.1, 2.9));
}

// Steps (two points at one time) on every curve, regions ending on either side of them, and
// regions on every lane.
inline void stepsOnEveryCurve (EntryWorld& w)
{
    auto n = makeNote (60, 1.0, 9.0);
    n.pitchPoints = { pt (0.0, 0.0), pt (0.13, 0.45, -0.03, -0.2, 0.03, 0.2), pt (0.37, 1.2), pt (0.37, -0.6), pt (0.58, 0.35),
                      pt (0.79, 0.9, -0.04, 0.1, 0.04, -0.1), pt (1.0, 0.2) };
    n.pressurePoints = { pt (0.0, 0.4), pt (0.22, 0.55), pt (0.61, 0.72), pt (0.61, 0.31), pt (0.83, 0.44), pt (1.0, 0.5) };
    n.slidePoints = { pt (0.0, 0.2), pt (0.29, 0.36), pt (0.29, 0.81), pt (0.47, 0.66, -0.05, 0.03, 0.05, -0.03), pt (1.0, 0.58) };
    n.panPoints = { pt (0.0, 0.5), pt (0.18, 0.47), pt (0.53, 0.27), pt (0.53, 0.69), pt (0.77, 0.61), pt (1.0, 0.52) };
    for (const auto kind : { ExpressionKind::pressure, ExpressionKind::slide, ExpressionKind::pan })
        n.expressionEdited (kind) = true;
    const int id = w.add (n);
    // The pitch region ends on the step's upper point, the pressure region starts on its lower one.
    layLfo (w, id, Curve::pitch, 1, 2, { 0.6, 2.3 });
    layLfo (w, id, Curve::pressure, 3, 5, { 2.1, 1.7 });
    layLfo (w, id, Curve::slide, 2, 4, { 1.2, 2.9, true });
    layLfo (w, id, Curve::pan, 1, 3, { 1.7, 1.3, false, true });
    w.add (colouredNote (57, 3.4, 4.1));
}

// Waves that run across their slanted line, as only a document read back holds them (no control
// of the dialog sets that): regions whose ends differ, so that the wave leans.
inline PitchLfoRegion perpendicularPitchRegion (const PointList& curve, int from, int to, double cycles, double depth)
{
    PitchLfoRegion r;
    r.t0 = curve[(size_t) from].time;
    r.t1 = curve[(size_t) to].time;
    r.p0 = curve[(size_t) from].value;
    r.p1 = curve[(size_t) to].value;
    r.cycles = cycles;
    r.depth = depth;
    r.perp = true;
    r.shapePoints = makeSineShape();
    r.generatedPoints = generateLfoPoints (r, pitchWaveBase (curve, r.t0, r.p0, r.t1, r.p1));
    return r;
}

inline ExprLfoRegion perpendicularLaneRegion (ExpressionKind kind, const PointList& curve, int from, int to, double cycles, double depth)
{
    ExprLfoRegion r;
    r.type = kind;
    r.t0 = curve[(size_t) from].time;
    r.t1 = curve[(size_t) to].time;
    r.v0 = curve[(size_t) from].value;
    r.v1 = curve[(size_t) to].value;
    r.anchorIndex0 = from;
    r.anchorIndex1 = to;
    r.cycles = cycles;
    r.depth = depth;
    r.perp = true;
    r.shapePoints = makeSineShape();
    r.generatedPoints = ExpressionLfo::generateExpressionLfoPoints (r);
    return r;
}

inline void perpendicularWaves (EntryWorld& w)
{
    auto n = makeNote (60, 1.0, 10.0);
    n.pitchPoints = handled ({ { 0.0, 0.0 }, { 0.17, 0.6 }, { 0.41, 2.3 }, { 0.63, 1.1 }, { 0.86, -0.7 }, { 1.0, 0.0 } }, 6.0);
    n.pressurePoints = { pt (0.0, 0.35), pt (0.26, 0.48), pt (0.52, 0.81), pt (0.74, 0.58), pt (1.0, 0.43) };
    n.pressureEdited = true;
    n.panPoints = { pt (0.0, 0.5), pt (0.34, 0.22), pt (0.71, 0.74), pt (1.0, 0.5) };
    n.panEdited = true;
    n.pitchLfos = { perpendicularPitchRegion (n.pitchPoints, 1, 3, 3.7, 0.8) };
    n.exprLfos = { perpendicularLaneRegion (ExpressionKind::pressure, n.pressurePoints, 1, 3, 2.3, 1.9),
                   perpendicularLaneRegion (ExpressionKind::pan, n.panPoints, 1, 2, 1.6, 2.4) };
    w.add (n);
    w.add (colouredNote (52, 4.2, 3.3));
}

// What each generator dialog makes, applied with a control turned over the notes it opens on, the
// documents side by side along the timeline.
inline const NoteList& generatorOutputs()
{
    static const NoteList made = []
    {
        NoteList all;
        const DialogCase* cases[] = { &arpeggio(), &unison(), &ramp(), &strum(), &chop(), &rhythmGate(), &simplify(), &pitchLfo(), &expressionLfo() };
        double offset = 0.0;
        for (const auto* c : cases)
        {
            EntryWorld w;
            c->setUp (w);
            openAndPreview (*c, w);
            c->apply (w);
            drainMessages();
            for (auto n : w.store.getNotes())
            {
                n.startBeat += offset;
                all.push_back (n);
            }
            offset += 10.0;
        }
        return all;
    }();
    return made;
}

inline void generatorDialogOutputs (EntryWorld& w)
{
    for (const auto& n : generatorOutputs())
        w.add (n);
    w.add (colouredNote (58, 3.6, 2.2));
}
} // namespace corpus
} // namespace entrypoints
