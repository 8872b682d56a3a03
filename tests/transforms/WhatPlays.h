#pragma once

// What notes play on their four curves, read exactly (ExactReading.h) and compared: a note with
// itself before a step, the pieces of a cut with the whole, a region with itself laid again, a
// note's first and last instants with what plays beside them. Samples stay off every instant where
// a curve or a wave turns or steps (its points' times and its regions' ends), in the note's own
// time, so a note far along the timeline is sampled as one near its start. Each comparison gives
// back its first difference, and a tolerance in the scale of the curve compared.

#include "tests/transforms/WavePartGestures.h"

#include "engine/Curves.h"
#include "engine/NoteSplitting.h"
#include "engine/NoteXml.h"
#include "engine/XmlStreamWriter.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace entrypoints
{
inline constexpr Curve everyCurve[] = { Curve::pitch, Curve::pressure, Curve::slide, Curve::pan };

inline const char* nameOf (Curve c)
{
    switch (c)
    {
        case Curve::pitch: return "pitch";
        case Curve::pressure: return "pressure";
        case Curve::slide: return "slide";
        case Curve::pan: return "pan";
    }
    return "?";
}

// Within this of a semitone on the pitch curve and of the lanes' 0..1 range.
inline constexpr double playTolerance = 0.001;
// How far from an instant where a curve turns a sample stays, in lengths of the note.
inline constexpr double clearOfTurns = 1.0e-6;

// What the note plays on the curve at note time t, read exactly.
inline double exactlyPlaysAt (const NoteData& n, Curve c, double t)
{
    return c == Curve::pitch ? exactreading::pitchAt (n, t) : exactreading::expressionAt (n, kindOf (c), t);
}

// What the program plays there: its own evaluators, as the renderer reads them.
inline double programPlaysAt (const NoteData& n, Curve c, double t)
{
    if (c == Curve::pitch)
        return n.pitchOffsetAt (t);
    const auto kind = kindOf (c);
    if (! hasExpressionCurve (n, kind))
        return undrawnExpressionValue (kind);
    return evaluateExpressionCurve (expressionCurveAt (n, kind, t), t);
}

template <typename Region>
bool regionOn (const Region& r, Curve c);

template <>
inline bool regionOn (const PitchLfoRegion&, Curve c) { return c == Curve::pitch; }

template <>
inline bool regionOn (const ExprLfoRegion& r, Curve c) { return c != Curve::pitch && r.type == kindOf (c); }

// Every instant of the note's time where one of its curves or waves turns or steps.
inline std::vector<double> turnsOf (const NoteData& n)
{
    std::vector<double> turns { 0.0, 1.0 };
    for (const auto c : everyCurve)
        for (const auto& p : pointsOf (n, c))
            turns.push_back (p.time);
    const auto addRegion = [&turns] (const auto& r)
    {
        turns.push_back (r.t0);
        turns.push_back (r.t1);
        for (const auto& p : r.generatedPoints)
            turns.push_back (p.time);
    };
    for (const auto& r : n.pitchLfos)
        addRegion (r);
    for (const auto& r : n.exprLfos)
        addRegion (r);
    std::sort (turns.begin(), turns.end());
    return turns;
}

inline bool nearATurn (const std::vector<double>& sortedTurns, double t, double clearance)
{
    const auto at = std::lower_bound (sortedTurns.begin(), sortedTurns.end(), t - clearance);
    return at != sortedTurns.end() && *at <= t + clearance;
}

// `count` times spread over (from, to), a fraction of a step from each even place so that none
// lands on a simple share of the span, each clear of the turns.
inline std::vector<double> samplesBetween (double from, double to, int count, const std::vector<double>& sortedTurns,
                                           double clearance = clearOfTurns)
{
    std::vector<double> times;
    for (int k = 0; k < count; ++k)
    {
        const double t = from + (to - from) * (k + 0.3183098861837907) / count;
        if (! nearATurn (sortedTurns, t, clearance))
            times.push_back (t);
    }
    return times;
}

// How far the program's reading of the note's pitch curve strays from the curve over [from, to]
// (its evaluators solve a bend's time within 1e-4 of its segment): a wave laid on that reading
// rides it that much apart from one laid on another reading.
inline double pitchReadingStray (const PointList& curve, double from, double to)
{
    double most = 0.0;
    for (int k = 0; k <= 1000; ++k)
    {
        const double t = from + (to - from) * k / 1000.0;
        most = std::max (most, std::abs (evaluatePitchCurve (curve, t) - exactreading::pitch (curve, t)));
    }
    return most;
}

// How far two layings of a wave on the program's reading of a curve straying by `stray` may part:
// at the wave's points by the reading's stray of each, twice; between them, where a wave sampled
// under a speed envelope takes its handles from its neighbours' slopes, by up to three times that.
inline double layingsApart (double stray) { return 6.0 * stray; }

// The allowance on a curve of the note for two layings of its waves on the program's reading.
inline double layingAllowance (const NoteData& n, Curve c)
{
    if (c != Curve::pitch || n.pitchLfos.empty())
        return 0.0;
    return layingsApart (pitchReadingStray (n.pitchPoints, 0.0, 1.0));
}

inline std::string describe (const NoteData& n)
{
    std::ostringstream text;
    text.precision (12);
    text << "note " << n.id << " (row " << n.noteNumber << ", beats " << n.startBeat << " + " << n.lengthBeats << ")";
    return text.str();
}

// `after` plays on every curve what `before` played, at the same beats.
inline ::testing::AssertionResult playsAsBefore (const NoteData& before, const NoteData& after)
{
    // Within the rounding of the beats there, and of a pixel of the roll a drag came back to.
    const double near = 1.0e-9 * std::max (1.0, std::abs (before.startBeat) + before.lengthBeats) + 1.0e-6 * std::max (1.0, before.lengthBeats);
    if (std::abs (before.startBeat - after.startBeat) > near || std::abs (before.lengthBeats - after.lengthBeats) > near
        || before.noteNumber != after.noteNumber)
        return ::testing::AssertionFailure() << describe (after) << " stands where " << describe (before) << " stood";

    // A point a drag brought back to its press stands there within a pixel's rounding: what it
    // plays may have moved that far in time.
    const double shift = near / before.lengthBeats;
    auto turns = turnsOf (before);
    for (const double t : turnsOf (after))
        turns.push_back ((after.startBeat + t * after.lengthBeats - before.startBeat) / before.lengthBeats);
    std::sort (turns.begin(), turns.end());
    for (const auto c : everyCurve)
    {
        const double allowance = playTolerance + std::max (layingAllowance (before, c), layingAllowance (after, c));
        for (const double t : samplesBetween (0.0, 1.0, 400, turns, std::max (clearOfTurns, 2.0 * shift)))
        {
            const double beat = before.startBeat + t * before.lengthBeats;
            const double was = exactlyPlaysAt (before, c, t);
            const double now = exactlyPlaysAt (after, c, exactreading::clampUnit ((beat - after.startBeat) / after.lengthBeats));
            const double earlier = exactlyPlaysAt (before, c, exactreading::clampUnit (t - shift));
            const double later = exactlyPlaysAt (before, c, exactreading::clampUnit (t + shift));
            const bool withinTheShift = now >= std::min ({ was, earlier, later }) - allowance && now <= std::max ({ was, earlier, later }) + allowance;
            if (! (std::abs (was - now) <= allowance) && ! withinTheShift)
                return ::testing::AssertionFailure() << describe (after) << " plays " << now << " on its " << nameOf (c)
                                                     << " curve at note time " << t << " (beat " << beat << "), where it played "
                                                     << was;
        }
    }
    return ::testing::AssertionSuccess();
}

// A stretch of one curve, in beats, where a step means to change what plays.
struct Stretch
{
    Curve curve;
    double fromBeat, toBeat;
};

// `after` plays on every curve what `before` played at the same beats, over the beats both span
// (a trim or an edge moved changes nothing where the note still lies), but on the stretches given.
inline ::testing::AssertionResult playsAsBeforeWhereBothLie (const NoteData& before, const NoteData& after,
                                                             const std::vector<Stretch>& changes = {})
{
    if (before.noteNumber != after.noteNumber)
        return ::testing::AssertionFailure() << describe (after) << " lies on another row than " << describe (before);
    const double from = std::max (before.startBeat, after.startBeat);
    const double to = std::min (before.startBeat + before.lengthBeats, after.startBeat + after.lengthBeats);
    if (! (to > from))
        return ::testing::AssertionFailure() << describe (after) << " keeps no beat of " << describe (before);
    const auto inBefore = [&] (double beat) { return (beat - before.startBeat) / before.lengthBeats; };
    const auto inAfter = [&] (double beat) { return (beat - after.startBeat) / after.lengthBeats; };
    auto turns = turnsOf (before);
    for (const double t : turnsOf (after))
        turns.push_back (inBefore (after.startBeat + t * after.lengthBeats));
    std::sort (turns.begin(), turns.end());
    // Clear of the turns by the rounding of a time this far along the timeline.
    const double clearance = std::max (clearOfTurns, 1.0e-12 * (std::abs (from) + before.lengthBeats) / before.lengthBeats);
    for (const auto c : everyCurve)
    {
        const double allowance = playTolerance + std::max (layingAllowance (before, c), layingAllowance (after, c));
        for (const double t : samplesBetween (inBefore (from), inBefore (to), 400, turns, clearance))
        {
            const double beat = before.startBeat + t * before.lengthBeats;
            if (std::any_of (changes.begin(), changes.end(),
                             [&] (const Stretch& s) { return s.curve == c && beat >= s.fromBeat && beat <= s.toBeat; }))
                continue;
            const double was = exactlyPlaysAt (before, c, t);
            const double now = exactlyPlaysAt (after, c, exactreading::clampUnit (inAfter (beat)));
            if (! (std::abs (was - now) <= allowance))
                return ::testing::AssertionFailure() << describe (after) << " plays " << now << " on its " << nameOf (c)
                                                     << " curve at beat " << beat << " (note time " << t << " of "
                                                     << describe (before) << "), where it played " << was;
        }
    }
    return ::testing::AssertionSuccess();
}

// Every region of the note laid again from what it keeps gives back what it plays.
inline ::testing::AssertionResult regionsLaidAgainPlayAsTheyDo (const NoteData& note)
{
    const auto check = [&note] (const auto& r, Curve c, int index) -> ::testing::AssertionResult
    {
        // A region the cut's reach left without a span plays an instant at most.
        if (! (r.t1 > r.t0))
            return ::testing::AssertionSuccess();
        const auto again = laidAgain (note, r);
        if (again.empty() != r.generatedPoints.empty())
            return ::testing::AssertionFailure() << describe (note) << ", " << nameOf (c) << " region " << index << " ("
                                                 << r.t0 << ".." << r.t1 << ") holds " << r.generatedPoints.size()
                                                 << " points, laid again " << again.size();
        std::vector<double> turns { r.t0, r.t1 };
        for (const auto* list : { &again, &r.generatedPoints })
            for (const auto& p : *list)
                turns.push_back (p.time);
        std::sort (turns.begin(), turns.end());
        const double allowance = playTolerance + (c == Curve::pitch ? layingsApart (pitchReadingStray (note.pitchPoints, r.t0, r.t1)) : 0.0);
        for (const double t : samplesBetween (r.t0, r.t1, 160, turns))
        {
            const double plays = c == Curve::pitch ? exactreading::pitch (r.generatedPoints, t) : exactreading::expression (r.generatedPoints, t);
            const double laid = c == Curve::pitch ? exactreading::pitch (again, t) : exactreading::expression (again, t);
            if (! (std::abs (plays - laid) <= allowance))
                return ::testing::AssertionFailure() << describe (note) << ", " << nameOf (c) << " region " << index << " ("
                                                     << r.t0 << ".." << r.t1 << (r.reversed ? ", reversed" : "")
                                                     << (r.waveBefore != 0.0 || r.waveAfter != 0.0 ? ", a part" : "")
                                                     << ") plays " << plays << " at note time " << t << ", laid again " << laid
                                                     << " (allowed " << allowance << ")";
        }
        return ::testing::AssertionSuccess();
    };
    for (size_t i = 0; i < note.pitchLfos.size(); ++i)
        if (auto result = check (note.pitchLfos[i], Curve::pitch, (int) i); ! result)
            return result;
    for (size_t i = 0; i < note.exprLfos.size(); ++i)
    {
        const auto& r = note.exprLfos[i];
        if (auto result = check (r, r.type == ExpressionKind::pressure ? Curve::pressure : r.type == ExpressionKind::slide ? Curve::slide : Curve::pan, (int) i); ! result)
            return result;
    }
    return ::testing::AssertionSuccess();
}

// The notes written out in full, for a failure to be read by hand.
inline std::string dumpOf (const NoteList& notes)
{
    std::ostringstream text;
    text.precision (17);
    const auto points = [&text] (const char* name, const PointList& list)
    {
        text << "    " << name << ":";
        for (const auto& p : list)
            text << " (" << p.time << ", " << p.value << (p.hasHandles() ? " h" : "") << " k" << p.key << ")";
        text << "\n";
    };
    const auto region = [&] (const auto& r)
    {
        text << "    region " << r.t0 << ".." << r.t1 << " cycles " << r.cycles << " depth " << r.depth << " wb " << r.waveBefore << " wa "
             << r.waveAfter << " ws " << r.waveAtStart << " we " << r.waveAtEnd << " ns " << r.waveNoteScale << (r.reversed ? " reversed" : "")
             << " keys " << r.pointKey0 << "/" << r.pointKey1 << "\n";
        points ("  shape", r.shapePoints);
        points ("  depth", r.depthPoints);
        points ("  speed", r.speedPoints);
        points ("  base", r.waveBase);
        points ("  wave", r.generatedPoints);
    };
    for (const auto& n : notes)
    {
        text << "  note " << n.id << " row " << n.noteNumber << " beats " << n.startBeat << " + " << n.lengthBeats << "\n";
        // As a document holds it, to be read back exactly where the failure is replayed.
        juce::MemoryBlock block;
        XmlStreamWriter writer (block);
        NoteXml::writeNoteElement (writer, n);
        writer.finish();
        const std::string written (static_cast<const char*> (block.getData()), block.getSize());
        if (const auto at = written.find ("<Note"); at != std::string::npos)
            text << "    as saved: " << written.substr (at, written.find ('\0', at) - at) << "\n";
        points ("pitch", n.pitchPoints);
        points ("pressure", n.pressurePoints);
        points ("slide", n.slidePoints);
        points ("pan", n.panPoints);
        for (const auto& r : n.pitchLfos)
        {
            text << "   pitch p " << r.p0 << ", " << r.p1 << "\n";
            region (r);
        }
        for (const auto& r : n.exprLfos)
        {
            text << "   kind " << (int) r.type << " v " << r.v0 << ", " << r.v1 << "\n";
            region (r);
        }
    }
    return text.str();
}

// No curve of the note sounds at its first or last instant what plays nowhere else: there it
// plays what plays right beside it (points stacked at an edge included). Beside is within the
// rounding of the note's time: a sliver that narrow (a region's end a hair short of the edge)
// still plays at the instant what it plays beside it.
inline ::testing::AssertionResult edgesPlayWhatLiesBeside (const NoteData& note)
{
    for (const auto c : everyCurve)
        for (const double edge : { 0.0, 1.0 })
        {
            const double in = edge == 0.0 ? 1.0 : -1.0;
            const double atEdge = programPlaysAt (note, c, edge);
            bool besideIt = false;
            double nearest = 0.0;
            for (const double beside : { 1.0e-12, 1.0e-9, 1.0e-8, 1.0e-7, 1.0e-6 })
            {
                const double next = exactlyPlaysAt (note, c, edge + in * beside);
                const double further = exactlyPlaysAt (note, c, edge + in * 2.0 * beside);
                const double stray = std::abs (programPlaysAt (note, c, edge + in * beside) - next);
                besideIt = besideIt || std::abs (atEdge - next) <= playTolerance + 2.0 * std::abs (further - next) + stray;
                nearest = next;
            }
            if (! besideIt)
            {
                // The points nearest the edge, and the region over it if any, tell what stacked there.
                std::ostringstream points;
                points.precision (17);
                const auto& curve = pointsOf (note, c);
                for (size_t i = 0; i < curve.size(); ++i)
                    if (edge == 0.0 ? i < 3 : i + 3 >= curve.size())
                        points << " (" << curve[i].time << ", " << curve[i].value << ")";
                return ::testing::AssertionFailure() << describe (note) << " sounds " << atEdge << " on its " << nameOf (c)
                                                     << " curve at its " << (edge == 0.0 ? "first" : "last")
                                                     << " instant, and " << nearest << " right beside it; its points there:" << points.str();
            }
        }
    return ::testing::AssertionSuccess();
}

//==============================================================================
// A cut's pieces against the whole: each plays what the whole played, but between the points
// about the cut where its reach dropped a point of a curve or left a region's end (and the wave
// points riding the pitch curve there), and never right at one of the whole's region ends, where
// a region ending mid-cycle jumps back to its curve and the pieces' own rounding of the beat
// falls on either side.
inline ::testing::AssertionResult piecesPlayTheWhole (const NoteData& whole, const NoteData& left, const NoteData& right)
{
    const double cutBeat = right.startBeat;
    const double scale = std::max (1.0, std::abs (whole.startBeat) + whole.lengthBeats);
    if (std::abs (left.startBeat - whole.startBeat) > 1.0e-9 * scale
        || std::abs (right.startBeat + right.lengthBeats - whole.startBeat - whole.lengthBeats) > 1.0e-9 * scale
        || std::abs (left.startBeat + left.lengthBeats - cutBeat) > 1.0e-9 * scale)
        return ::testing::AssertionFailure() << describe (left) << " and " << describe (right) << " do not span " << describe (whole);

    const double at = (cutBeat - whole.startBeat) / whole.lengthBeats;
    auto turns = turnsOf (whole);
    for (const auto* piece : { &left, &right })
        for (const double t : turnsOf (*piece))
            turns.push_back ((piece->startBeat + t * piece->lengthBeats - whole.startBeat) / whole.lengthBeats);
    std::sort (turns.begin(), turns.end());

    for (const auto c : everyCurve)
    {
        // Within the cut's reach as the cut reckons it, its bound included.
        const auto nearTheCut = [at] (double t) { return t != at && ! (t < at - cutReach) && ! (t > at + cutReach); };
        const auto& curve = pointsOf (whole, c);
        bool dropped = std::any_of (curve.begin(), curve.end(), [&] (const PitchPoint& p) { return nearTheCut (p.time); });
        std::vector<double> regionEnds;
        const auto ends = [&] (const auto& r)
        {
            if (! regionOn (r, c))
                return;
            dropped = dropped || nearTheCut (r.t0) || nearTheCut (r.t1);
            regionEnds.insert (regionEnds.end(), { r.t0, r.t1 });
        };
        for (const auto& r : whole.pitchLfos)
            ends (r);
        for (const auto& r : whole.exprLfos)
            ends (r);

        double skipFrom = at, skipTo = at;
        if (dropped)
        {
            for (const auto& p : curve)
            {
                if (p.time < at - cutReach)
                    skipFrom = std::min (p.time, at);
                if (p.time > at + cutReach && skipTo == at)
                    skipTo = p.time;
            }
            skipFrom = std::min (skipFrom, at - 0.05 / whole.lengthBeats);
            skipTo = std::max (skipTo, at + 0.05 / whole.lengthBeats);
            // A wave riding the pitch curve there rides what it became, out to its points on
            // either side.
            if (c == Curve::pitch)
                for (const auto& r : whole.pitchLfos)
                {
                    double from = skipFrom, to = skipTo;
                    for (const auto& p : r.generatedPoints)
                    {
                        if (p.time <= skipFrom)
                            from = p.time;
                        if (p.time >= skipTo && to == skipTo)
                            to = p.time;
                    }
                    skipFrom = std::min (skipFrom, from);
                    skipTo = std::max (skipTo, to);
                }
        }
        const auto atARegionEnd = [&] (double t)
        { return std::any_of (regionEnds.begin(), regionEnds.end(), [t] (double end) { return std::abs (t - end) < 1.0e-9; }); };

        auto times = samplesBetween (0.0, 1.0, 300, turns);
        for (const double d : { 1.0e-6, 1.0e-4, 1.0e-3 })
            for (const double t : { at - d, at + d })
                if (t > 0.0 && t < 1.0 && ! nearATurn (turns, t, clearOfTurns * 0.1))
                    times.push_back (t);
        const double allowance = playTolerance + std::max (layingAllowance (left, c), layingAllowance (right, c));
        // A segment shorter than the reading bends (a wave's point that close to the cut) holds its
        // first value: that close to the cut a piece plays what the whole played somewhere as close.
        const double unbent = curveMinSpan * std::max (left.lengthBeats, right.lengthBeats) / whole.lengthBeats;
        const auto playedThatClose = [&] (double t, double now)
        {
            if (std::abs (t - at) > unbent)
                return false;
            double lo = exactlyPlaysAt (whole, c, at), hi = lo;
            for (int k = -8; k <= 8; ++k)
            {
                const double v = exactlyPlaysAt (whole, c, exactreading::clampUnit (at + unbent * k / 8.0));
                lo = std::min (lo, v);
                hi = std::max (hi, v);
            }
            return now >= lo - allowance && now <= hi + allowance;
        };
        for (const double t : times)
        {
            if ((dropped && t >= skipFrom && t <= skipTo) || atARegionEnd (t))
                continue;
            const double beat = whole.startBeat + t * whole.lengthBeats;
            const auto& piece = t < at ? left : right;
            const double was = exactlyPlaysAt (whole, c, t);
            const double now = exactlyPlaysAt (piece, c, exactreading::clampUnit ((beat - piece.startBeat) / piece.lengthBeats));
            if (! (std::abs (was - now) <= allowance) && ! playedThatClose (t, now))
                return ::testing::AssertionFailure() << "the pieces of " << describe (whole) << " cut at beat " << cutBeat << " play "
                                                     << now << " on the " << nameOf (c) << " curve at beat " << beat
                                                     << " (its note time " << t << "), where the whole played " << was;
        }
        if (! dropped && ! atARegionEnd (at))
        {
            const double was = exactlyPlaysAt (whole, c, at);
            const double now = exactlyPlaysAt (left, c, 1.0);
            if (! (std::abs (was - now) <= allowance) && ! playedThatClose (at, now))
                return ::testing::AssertionFailure() << "the left piece of " << describe (whole) << " cut at beat " << cutBeat
                                                     << " ends on " << now << " on the " << nameOf (c) << " curve, where the whole played "
                                                     << was;
        }
    }
    return ::testing::AssertionSuccess();
}
} // namespace entrypoints
