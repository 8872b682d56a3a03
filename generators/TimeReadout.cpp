/*
 * Converts beats to milliseconds at a tempo, which must not be zero, and picks the unit and
 * decimals by size.
 */
#include "generators/TimeReadout.h"

#include <cmath>

juce::String formatBeatsAsTime (double beats, double bpm)
{
    const double ms = 60.0 / bpm * beats * 1000.0;

    // The limit is 999.5 because that value would round to "1000ms"; it reads "1.0s" instead.
    if (ms < 999.5)
        return juce::String ((int) std::round (ms)) + "ms";

    const double seconds = ms / 1000.0;
    if (seconds < 10.0)
    {
        auto text = juce::String (seconds, 2);
        // The length check keeps one decimal: "1.50" becomes "1.5", but "1.00" stops at "1.0".
        while (text.endsWith ("0") && text.length() > 3)
            text = text.dropLastCharacters (1);
        return text + "s";
    }

    return juce::String (seconds, 1) + "s";
}
