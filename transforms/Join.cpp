/*
 * Replaces several notes of the store by one, either whole notes or two notes that meet at a
 * selected end point. For whole notes the notes are sorted by start and flattened into a list of
 * timed events; one walk over that list tracks which notes sound and at what pitch, and its raw
 * points are then thinned into the final curve. Both ways end in the same builder, which carries
 * the look, velocity and expression curves over to the new note. Curves are worked out on copies
 * first, and the undo snapshot is taken just before the store is changed. Selected points that do
 * not join two notes are merged note by note in the store itself.
 */
#include "transforms/Join.h"

#include "engine/NoteStoreEditing.h"
#include "engine/Rounding.h"
#include "transforms/NoteVariation.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
struct JoinEvent
{
    // In beats on the roll's timeline; the walk turns it into the joined note's 0 to 1 time only
    // when it writes a point.
    double time = 0.0;
    double pitch = 0.0; // semitones above the first note
    int kind = 0;       // 0 start, 1 end, 2 pitch point
    int note = 0;       // index into the sorted notes
    // Index into the note's pitchPoints, for kind 2 only; starts and ends keep -1.
    int point = -1;
};

// A point of the curve being built. fromNote marks one taken over from a source note, which wins
// over a written glide point at nearly the same time.
struct JoinPoint
{
    PitchPoint point;
    bool fromNote = false;
};

// Stable, so notes that start together keep the order they came in; that order decides which of
// them is the front note and gives the joined note its number.
void sortByStart (NoteList& notes)
{
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
}

// Events in time order; events within 0.001 beat of each other (chained) go start, end, point.
std::vector<JoinEvent> joinEvents (const NoteList& notes, int reference)
{
    std::vector<JoinEvent> events;
    for (int m = 0; m < (int) notes.size(); ++m)
    {
        const auto& n = notes[(size_t) m];
        const double rel = n.noteNumber - reference;
        events.push_back ({ n.startBeat, rel, 0, m, -1 });
        events.push_back ({ n.startBeat + n.lengthBeats, rel, 1, m, -1 });
        for (int j = 0; j < (int) n.pitchPoints.size(); ++j)
        {
            const auto& p = n.pitchPoints[(size_t) j];
            events.push_back ({ n.startBeat + n.lengthBeats * p.time, rel + p.value, 2, m, j });
        }
    }
    std::stable_sort (events.begin(), events.end(), [] (const JoinEvent& a, const JoinEvent& b) { return a.time < b.time; });

    for (size_t first = 0; first < events.size();)
    {
        size_t last = first + 1;
        // Each event is compared with the one before it, not with the first of the group: 1.0000,
        // 1.0008 and 1.0016 form one group. Start before end matters where one note begins as
        // another stops: the new note is already active when the old one leaves, so the walk sees
        // no gap and writes no second glide.
        while (last < events.size() && events[last].time - events[last - 1].time <= 0.001)
            ++last;
        std::stable_sort (events.begin() + (long) first, events.begin() + (long) last,
                          [] (const JoinEvent& a, const JoinEvent& b) { return a.kind < b.kind; });
        first = last;
    }
    return events;
}

bool wasEdited (const NoteData& n, ExpressionKind kind) noexcept
{
    return kind == ExpressionKind::pressure ? n.pressureEdited : kind == ExpressionKind::slide ? n.slideEdited : n.panEdited;
}

PitchPoint generated (double time, double value)
{
    return plainPoint (time, value);
}

// Sorts the raw points and resolves neighbours less than 0.001 apart in the joined note's 0 to 1
// time. Of two generated points the later one stays; a note's own point beats a generated one on
// either side, and two own points both stay, so a drawn jump survives. For example a generated
// point at 0.5000 gives way to an own point at 0.5004.
PointList thinned (std::vector<JoinPoint> out)
{
    std::stable_sort (out.begin(), out.end(), [] (const JoinPoint& a, const JoinPoint& b) { return a.point.time < b.point.time; });
    std::vector<bool> dropped (out.size(), false);
    PointList points;
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (dropped[i])
            continue;
        if (i + 1 < out.size() && out[i + 1].point.time - out[i].point.time < 0.001)
        {
            if (! out[i].fromNote)
                continue;
            if (! out[i + 1].fromNote)
                dropped[i + 1] = true;
        }
        points.push_back (out[i].point);
    }
    return points;
}
} // namespace

double joinGlideLength (const JoinSettings& settings, int seed, int position) noexcept
{
    if (! settings.randomize)
        return settings.length;
    // The low 16 bits give 0 to 65535, so both bounds can be reached: with bounds 0.1 and 0.3, 0
    // gives 0.1 and 65535 gives 0.3.
    const auto h = variationHash ((uint32_t) position, (uint32_t) seed) & 0xFFFFu;
    return settings.randomMin + (settings.randomMax - settings.randomMin) * (double) h / 65535.0;
}

// Keeps v, the pitch the curve has reached, and active, the sounding notes in the order they
// started. For example 60 on beats 0 to 1 and 64 on 1 to 2, without own points and with a glide of
// 0.25, span 2 beats: the points are 0 at time 0, 0 at 0.375 (beat 0.75), 4 at 0.5 and 4 at 1.
std::optional<JoinedCurve> joinCurve (NoteList notes, const JoinSettings& settings, int seed)
{
    if (notes.size() < 2)
        return std::nullopt;
    sortByStart (notes);

    const int reference = notes.front().noteNumber;
    double minStart = notes.front().startBeat, maxEnd = -1.0e300;
    for (const auto& n : notes)
    {
        minStart = std::min (minStart, n.startBeat);
        maxEnd = std::max (maxEnd, n.startBeat + n.lengthBeats);
    }
    const double span = maxEnd - minStart;
    // Written as a negated comparison so that a span that is not a number is refused too; every
    // time below is divided by it.
    if (! (span > 0.0))
        return std::nullopt;

    const auto events = joinEvents (notes, reference);
    const auto norm = [&] (double beat) { return (beat - minStart) / span; };
    // Keeps glide points off the two edges, which belong to the opening and closing points of the
    // curve.
    const auto clampInner = [] (double t) { return std::clamp (t, 0.001, 0.999); };
    const auto pointEventNear = [&events] (double beat, double radius)
    {
        for (const auto& e : events)
            if (e.kind == 2 && std::abs (e.time - beat) <= radius)
                return true;
        return false;
    };

    std::vector<int> active;
    double v = notes.front().pitchPoints.empty() ? 0.0 : notes.front().pitchPoints.front().value;
    bool firstStart = true;
    std::vector<JoinPoint> out;

    for (int position = 0; position < (int) events.size(); ++position)
    {
        const auto& e = events[(size_t) position];
        const auto& note = notes[(size_t) e.note];
        const double glideLength = joinGlideLength (settings, seed, position);

        if (e.kind == 0)
        {
            active.push_back (e.note);
            const double d = e.pitch;
            // Nothing precedes the first note, so there is no glide into it. Without own points it
            // needs a written opening point; otherwise its own points shape the opening.
            if (firstStart)
            {
                if (note.pitchPoints.empty())
                {
                    out.push_back ({ generated (norm (e.time), d), false });
                    v = d;
                }
                firstStart = false;
            }
            else if (std::abs (d - v) > 0.01)
            {
                // The glide ends on the note's start and leaves glideLength beats earlier, but
                // never before the joined note begins.
                const double departure = std::max (e.time - glideLength, minStart);
                const double u = norm (departure);
                // The departure point holds the old pitch until the glide begins. It is left out
                // when a drawn point lies within half the glide length (at least 0.005 beat),
                // since that point already shapes the curve there: a glide of 0.25 looks 0.125
                // beat to each side.
                if (u > 0.001 && u < 0.999 && ! pointEventNear (departure, std::max (glideLength / 2.0, 0.005)))
                    out.push_back ({ generated (u, v), false });
                // A first point within 0.05 beat of the note's start already says which pitch the
                // note begins on, so no arrival point is written beside it.
                const bool ownPointThere = ! note.pitchPoints.empty()
                                           && std::abs (note.startBeat + note.lengthBeats * note.pitchPoints.front().time - e.time) <= 0.05;
                if (! ownPointThere)
                    out.push_back ({ generated (clampInner (norm (e.time)), d), false });
                v = d;
            }
        }
        else if (e.kind == 1)
        {
            const auto found = std::find (active.begin(), active.end(), e.note);
            if (found != active.end())
                active.erase (found);
            // When a note ends over one that still sounds, the curve returns to the latest started
            // of those. With 60 on beats 0 to 4, 67 on 1 to 2 and a glide of 0.25, it leaves 7 at
            // beat 1.75 and is back at 0 at beat 2. When nothing sounds, v is held through the
            // gap.
            const double sounding = active.empty() ? v : notes[(size_t) active.back()].noteNumber - reference;
            if (! active.empty() && std::abs (sounding - v) > 0.01)
            {
                const double departure = std::max (e.time - glideLength, minStart);
                if (! pointEventNear (departure, 0.05))
                    out.push_back ({ generated (clampInner (norm (departure)), v), false });
                if (! pointEventNear (e.time, 0.05))
                    out.push_back ({ generated (clampInner (norm (e.time)), sounding), false });
                v = sounding;
            }
        }
        else if (! active.empty() && active.back() == e.note)
        {
            // A copy, so what is not rewritten here stays as drawn. Handle widths are fractions of
            // the note's length and shrink with it: in a 1 beat note within a 4 beat span, 0.2
            // becomes 0.05.
            PitchPoint p = note.pitchPoints[(size_t) e.point];
            const double scale = note.lengthBeats / span;
            p.time = std::clamp (norm (e.time), 0.0, 1.0);
            p.value = e.pitch;
            p.handleInX *= scale;
            p.handleOutX *= scale;
            out.push_back ({ p, true });
            // The next glide leaves from the last drawn pitch, not from the note's nominal one.
            v = p.value;
        }
    }
    // Holds the last pitch to the end of the note; an own point just before the end replaces it in
    // thinned.
    out.push_back ({ generated (1.0, v), false });

    JoinedCurve curve;
    curve.noteNumber = reference;
    curve.startBeat = minStart;
    curve.lengthBeats = span;
    curve.points = thinned (std::move (out));
    return curve;
}

PointList retimeExpressionCurves (const NoteList& notes, ExpressionKind kind, double start, double length)
{
    PointList curve;
    if (! (length > 0.0))
        return curve;
    // A time within rounding of an edge lies on it, as the joined note's own edges do.
    const double rounding = noteTimeRounding (start, length);
    for (size_t m = 0; m < notes.size(); ++m)
    {
        const auto& n = notes[m];
        // The last note has no successor, so its limit is out of reach and all its points stay. A
        // point exactly on the next note's start is kept too, which lets a jump keep both its
        // sides.
        const double until = m + 1 < notes.size() ? notes[m + 1].startBeat : 1.0e300;
        const double scale = n.lengthBeats / length;
        for (auto p : withoutOwnPoints (n, kind))
        {
            const double beat = n.startBeat + n.lengthBeats * p.time;
            if (beat > until)
                continue;
            const double t = (beat - start) / length;
            // Also clamps: a point before the new span lands on 0 and one after it on 1. With
            // start 0 and length 4, a point halfway through a 1 beat note at beat 2 lies at beat
            // 2.5 and gets 0.625.
            p.time = t <= rounding ? 0.0 : t >= 1.0 - rounding ? 1.0 : t;
            p.handleInX *= scale;
            p.handleOutX *= scale;
            curve.push_back (p);
        }
    }
    sortPointsByTime (curve);
    return curve;
}

// The id is not set here; callers take the new note's id from what replaceNotes returns. Fields
// not assigned keep NoteData's defaults.
NoteData joinedNoteOf (const NoteData& first, const NoteList& sources, int noteNumber, double start, double length,
                       PointList pitchPoints)
{
    NoteData joined;
    joined.noteNumber = noteNumber;
    joined.startBeat = start;
    joined.lengthBeats = length;
    joined.pitchPoints = std::move (pitchPoints);
    joined.velocity = first.velocity;
    joined.releaseVelocity = first.releaseVelocity;
    joined.customColour = first.customColour;
    joined.colourA = first.colourA;
    joined.colourB = first.colourB;
    joined.customPointColour = first.customPointColour;
    joined.pointColour = first.pointColour;

    for (auto kind : { ExpressionKind::pressure, ExpressionKind::slide, ExpressionKind::pan })
    {
        joined.expressionPoints (kind) = retimeExpressionCurves (sources, kind, start, length);
        // One edited source is enough for the joined curve to count as edited.
        for (const auto& s : sources)
            joined.expressionEdited (kind) = joined.expressionEdited (kind) || wasEdited (s, kind);
    }
    return joined;
}

std::optional<int> joinNotes (NoteStore& store, const std::set<int>& ids, const JoinSettings& settings, int seed)
{
    if (ids.size() < 2)
        return std::nullopt;

    NoteList chosen;
    // Ids the store does not hold are passed over, so fewer than two notes may be left; joinCurve
    // refuses that case.
    for (const auto& n : store.getNotes())
        if (ids.count (n.id) != 0)
            chosen.push_back (n);
    // joinCurve sorts only its own copy. The order is needed here as well, for the front note's
    // velocity and colours and for the cut at each next start in the expression curves.
    sortByStart (chosen);

    const auto curve = joinCurve (chosen, settings, seed);
    if (! curve)
        return std::nullopt;

    std::set<int> leaving;
    for (const auto& n : chosen)
        leaving.insert (n.id);
    NoteList joined { joinedNoteOf (chosen.front(), chosen, curve->noteNumber, curve->startBeat, curve->lengthBeats, curve->points) };

    // Taken after every refusal above and before the replacement, so the step holds the separate
    // notes.
    store.pushUndoSnapshot();
    const auto added = store.replaceNotes (leaving, joined);
    if (added.empty())
        return std::nullopt;
    return *added.begin();
}

namespace
{
// The last point of one note and the first point of another: the two notes become one.
std::optional<PointJoinResult> joinTwoNotesAtPoints (NoteStore& store, const std::set<std::pair<int, int>>& points)
{
    // The set is ordered by note id, then point index, so its two ends are the two points.
    // Returning nothing means this is not such a pair, and the caller goes on to merge within
    // notes; a result with changed false means it was one but could not be joined.
    if (points.size() != 2 || points.begin()->first == points.rbegin()->first)
        return std::nullopt;

    const auto notes = store.getNotes();
    const auto find = [&notes] (int id) -> const NoteData*
    {
        for (const auto& n : notes)
            if (n.id == id)
                return &n;
        return nullptr;
    };
    const auto [aId, aIndex] = *points.begin();
    const auto [bId, bIndex] = *points.rbegin();
    const auto* a = find (aId);
    const auto* b = find (bId);
    if (a == nullptr || b == nullptr)
        return std::nullopt;

    const auto isLast = [] (const NoteData& n, int i) { return ! n.pitchPoints.empty() && i == (int) n.pitchPoints.size() - 1; };
    const auto isFirst = [] (const NoteData& n, int i) { return ! n.pitchPoints.empty() && i == 0; };
    // u gives its last point and w its first. The points decide the roles, not the start times, so
    // either id may be either one. Both point into the local notes list, which must stay alive
    // while they are used.
    const NoteData* u = nullptr;
    const NoteData* w = nullptr;
    if (isLast (*a, aIndex) && isFirst (*b, bIndex))
        u = a, w = b;
    else if (isLast (*b, bIndex) && isFirst (*a, aIndex))
        u = b, w = a;
    else
        return std::nullopt;

    PointJoinResult result;
    const double length = w->startBeat + w->lengthBeats - u->startBeat;
    if (! (length > 0.0))
        return result; // the later note ends before the earlier one starts: nothing to join

    const auto& uLast = u->pitchPoints.back();
    const auto& wFirst = w->pitchPoints.front();
    // w's point values are relative to its own number, while the joined note keeps u's, so they
    // are raised by the difference. With u 60 on beats 0 to 1 ending on value 0 and w 64 on 1.5 to
    // 2.5 starting on value 0, the shift is 4, the merged point lies at beat 1.25 with value 2,
    // and k is 1.25 / 2.5 = 0.5.
    const double shift = w->noteNumber - u->noteNumber;
    const double mergedBeat = ((u->startBeat + u->lengthBeats * uLast.time) + (w->startBeat + w->lengthBeats * wFirst.time)) / 2.0;
    const double mergedValue = (uLast.value + (wFirst.value + shift)) / 2.0;
    const double k = (mergedBeat - u->startBeat) / length;

    PointList curve;
    // Stops before u's last point, and the loop below starts after w's first: the merged point
    // stands for both.
    for (size_t i = 0; i + 1 < u->pitchPoints.size(); ++i)
    {
        auto p = u->pitchPoints[i];
        p.time = u->lengthBeats * p.time / length;
        p.handleInX *= u->lengthBeats / length;
        p.handleOutX *= u->lengthBeats / length;
        curve.push_back (p);
    }
    curve.push_back (plainPoint (k, mergedValue));
    for (size_t i = 1; i < w->pitchPoints.size(); ++i)
    {
        auto p = w->pitchPoints[i];
        p.time = (w->startBeat + w->lengthBeats * p.time - u->startBeat) / length;
        p.value += shift;
        p.handleInX *= w->lengthBeats / length;
        p.handleOutX *= w->lengthBeats / length;
        curve.push_back (p);
    }
    // When the notes overlap, points of w can lie before points of u, so the order they were added
    // in is not the time order.
    sortPointsByTime (curve);

    NoteList sources { *u, *w };
    // The expression curves need their sources by start, which u and w need not follow. Velocity
    // and colours still come from u.
    std::stable_sort (sources.begin(), sources.end(), [] (const NoteData& x, const NoteData& y) { return x.startBeat < y.startBeat; });
    NoteList joined { joinedNoteOf (*u, sources, u->noteNumber, u->startBeat, length, curve) };

    store.pushUndoSnapshot();
    const auto added = store.replaceNotes ({ u->id, w->id }, joined);
    if (added.empty())
        return result;

    const int id = *added.begin();
    result.changed = true;
    result.joinedNoteId = id;
    // Sorting may have moved the merged point, so its index is looked up by time in the note as
    // stored; the first point within 0.001 of k is taken.
    if (const auto stored = store.findNote (id))
        for (int i = 0; i < (int) stored->pitchPoints.size(); ++i)
            if (std::abs (stored->pitchPoints[(size_t) i].time - k) <= 0.001)
            {
                result.selectedPoints.insert ({ id, i });
                break;
            }
    return result;
}
} // namespace

PointJoinResult joinSelectedPoints (NoteStore& store, const std::set<std::pair<int, int>>& points)
{
    PointJoinResult result;
    result.selectedPoints = points;
    if (points.size() < 2)
        return result;

    if (auto joined = joinTwoNotesAtPoints (store, points))
    {
        // A pair that could not be joined leaves the user's selection as it was.
        if (! joined->changed)
            joined->selectedPoints = points;
        return *joined;
    }

    std::map<int, std::vector<int>> byNote;
    for (const auto& [id, index] : points)
        byNote[id].push_back (index);

    // From here the selection is built anew and holds only merged points; a point selected alone
    // in its note drops out.
    result.selectedPoints.clear();
    bool snapshotTaken = false;
    for (auto& [id, indices] : byNote)
    {
        if (indices.size() < 2)
            continue;
        std::sort (indices.begin(), indices.end());
        const auto note = store.findNote (id);
        // A stale selection may name a deleted note or a point that is gone; that note is skipped
        // whole and the others still merge.
        if (note == nullptr || indices.back() >= (int) note->pitchPoints.size() || indices.front() < 0)
            continue;
        // Taken once, before the first merge, so a single undo brings back the points of every
        // note merged here.
        if (! snapshotTaken)
        {
            store.pushUndoSnapshot();
            snapshotTaken = true;
        }
        const int merged = store.mergePitchPoints (id, indices);
        // A negative index means no point was merged; otherwise it is the merged point's place in
        // the note, which becomes selected.
        if (merged >= 0)
        {
            result.changed = true;
            result.selectedPoints.insert ({ id, merged });
        }
    }
    return result;
}
