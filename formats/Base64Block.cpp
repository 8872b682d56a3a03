/*
 * Vets the size prefix as plain digits and then as a number before the framework's decoder sees
 * the string.
 */
#include "formats/Base64Block.h"

bool decodeBase64Block (const juce::String& text, juce::MemoryBlock& out)
{
    out.reset();

    const int dot = text.indexOfChar ('.');
    if (dot <= 0)
        return false;

    const auto sizeText = text.substring (0, dot);
    if (! sizeText.containsOnly ("0123456789") || sizeText.length() > 10)
        return false;

    // Four characters carry three bytes; anything announcing more is damaged.
    const auto announced = sizeText.getLargeIntValue();
    const auto characters = (juce::int64) (text.length() - dot - 1);
    // Eight characters after the dot allow at most 8 * 3 / 4 + 3 = 9 bytes.
    if (announced > characters * 3 / 4 + 3)
        return false;

    if (! out.fromBase64Encoding (text))
    {
        out.reset();
        return false;
    }
    return true;
}
