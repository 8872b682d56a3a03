#include "pianoroll/interaction/LfoDialogLink.h"

#include "engine/Curves.h"
#include "engine/CurveSplice.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteStoreEditing.h"

#include <algorithm>

namespace
{
bool validRange (const LfoDialogLink& l) noexcept
{
    return l.fromPoint >= 0 && l.toPoint >= 0 && l.fromPoint < (int) l.savedPoints.size() && l.toPoint < (int) l.savedPoints.size();
}

std::array<double, 4> rangeOf (const LfoDialogLink& l)
{
    const auto& a = l.savedPoints[(size_t) l.fromPoint];
    const auto& b = l.savedPoints[(size_t) l.toPoint];
    return { a.time, a.value, b.time, b.value };
}
} // namespace

void LfoDialogLink::refresh()
{
    if (! validRange (*this))
        return;
    rangeGiven = rangeOf (*this);
    if (setBaseCurve)
    {
        const auto [t0, p0, t1, p1] = rangeGiven;
        setBaseCurve (pitchWaveBase (savedPoints, t0, p0, t1, p1));
    }
    if (setRange)
    {
        const auto [t0, p0, t1, p1] = rangeGiven;
        setRange (t0, p0, t1, p1);
    }
}

bool LfoDialogLink::rangeStands() const noexcept
{
    return validRange (*this) && fromPoint < toPoint;
}

bool LfoDialogLink::rangeMovedSinceGiven() const noexcept
{
    return validRange (*this) && rangeOf (*this) != rangeGiven;
}

bool LfoDialogLink::followTiming (const NoteData& note)
{
    const double start = note.startBeat, length = note.lengthBeats;
    if (start == noteStart && length == noteLength)
        return false;
    // A note moved in time keeps its points where they are in it; only a new length moves them.
    bool retimed = noteLength > 0.0 && length != noteLength;
    if (retimed)
    {
        // A stretch scales the note with its points, which stay where the preview wrote them;
        // every other new length kept the points at their beats.
        retimed = pointsKeptTheirBeats (shownPoints, noteStart, noteLength, note.pitchPoints, start, length);
    }
    if (retimed)
    {
        // The edges drop the points beyond them and divide the curve there: the range and the
        // preview's points are followed to where they went, never left at their old indices.
        const auto now = retimeSegment (savedPoints, shownPoints, { fromPoint, toPoint, shownAt, shownCount }, noteStart, noteLength,
                                        start, length, CurveReading::pitch);
        keepBeatsThroughRetiming (previewPoints, noteStart, noteLength, start, length, CurveReading::pitch);
        fromPoint = now.from;
        toPoint = now.to;
        shownAt = now.shownAt;
        shownCount = now.shownCount;
    }
    noteStart = start;
    noteLength = length;
    return retimed;
}

bool LfoDialogLink::followMovedPoint (int index, double time, double value)
{
    const int s = savedIndexOf (index);
    if (s < 0 || (s != fromPoint && s != toPoint))
        return false;
    // With nothing shown the note shows savedPoints themselves.
    const bool preview = ! shownPoints.empty();
    if (preview && index >= (int) shownPoints.size())
        return false;
    auto& end = savedPoints[(size_t) s];
    const auto before = preview ? shownPoints[(size_t) index] : end;
    end.time = std::clamp (time - (before.time - end.time), 0.0, 1.0);
    end.value = value - (before.value - end.value);
    if (preview)
    {
        shownPoints[(size_t) index].time = time;
        shownPoints[(size_t) index].value = value;
    }
    return ! sameTimeWithinRounding (before.time, time) || ! sameTimeWithinRounding (before.value, value);
}

int LfoDialogLink::savedIndexOf (int shownIndex) const noexcept
{
    int index = -1;
    if (shownPoints.empty())
        index = shownIndex;
    else if (shownIndex < 0)
        index = -1;
    else if (shownIndex < shownAt)
        index = fromPoint - (shownAt - shownIndex);
    else if (shownIndex >= shownAt + shownCount)
        index = toPoint + 1 + (shownIndex - shownAt - shownCount);
    else if (shownIndex == shownAt)
        index = fromPoint;
    else if (shownIndex == shownAt + shownCount - 1)
        index = toPoint;
    return index >= 0 && index < (int) savedPoints.size() ? index : -1;
}
