/*
 * Holds the table of glide lengths and turns a length or a pair of table indices into display
 * text.
 */
#include "generators/JoinLengths.h"

const std::array<JoinLengthStep, 8> joinLengthSteps { { { "Inst", 0.01 },
                                                        { "1/16", 0.0625 },
                                                        { "1/8", 0.125 },
                                                        { "1/4", 0.25 },
                                                        { "1/2", 0.5 },
                                                        { "1", 1.0 },
                                                        { "2", 2.0 },
                                                        { "4", 4.0 } } };

juce::String formatJoinLength (double beats)
{
    // The 0.01 step reads "Instant", while 0.125 reads "0.125 beats".
    if (beats < 0.05)
        return "Instant";
    return juce::String (beats, 3) + " beats";
}

juce::String formatJoinRange (int minIndex, int maxIndex)
{
    // Indices outside the table take the nearest end, so 9 reads as "4".
    const auto label = [] (int i) { return juce::String (joinLengthSteps[(size_t) juce::jlimit (0, 7, i)].label); };
    // The dash is not ASCII, which a plain char literal passed to juce::String should be, hence
    // fromUTF8.
    return label (minIndex) + juce::String::fromUTF8 (" \xe2\x80\x93 ") + label (maxIndex);
}
