#include "pianoroll/interaction/LfoDialogLink.h"

#include "engine/Curves.h"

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
