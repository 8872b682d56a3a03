#include "pianoroll/interaction/LfoDialogLink.h"

#include "engine/Curves.h"
#include "engine/NoteStoreEditing.h"

void LfoDialogLink::refresh() const
{
    if (fromPoint < 0 || toPoint < 0 || fromPoint >= (int) savedPoints.size() || toPoint >= (int) savedPoints.size())
        return;
    if (setBaseCurve)
    {
        auto copy = savedPoints;
        setBaseCurve ([copy] (double t) { return evaluatePitchCurve (copy, t); });
    }
    if (setRange)
    {
        const auto& a = savedPoints[(size_t) fromPoint];
        const auto& b = savedPoints[(size_t) toPoint];
        setRange (a.time, a.value, b.time, b.value);
    }
}

bool LfoDialogLink::followTiming (double start, double length)
{
    if (start == noteStart && length == noteLength)
        return false;
    // A note moved in time keeps its points where they are in it; only a new length moves them.
    if (noteLength <= 0.0 || length == noteLength)
    {
        noteStart = start;
        noteLength = length;
        return false;
    }
    for (auto* points : { &savedPoints, &previewPoints, &shownPoints })
        keepBeatsThroughRetiming (*points, noteStart, noteLength, start, length, true);
    noteStart = start;
    noteLength = length;
    return true;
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
