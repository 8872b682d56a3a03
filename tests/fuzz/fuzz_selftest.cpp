/*
 * Decodes arbitrary bytes as UTF-8, parses them as JSON and discards the result.
 */
#include <cstddef>
#include <cstdint>
#include <juce_core/juce_core.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto parsed = juce::JSON::parse (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));
    juce::ignoreUnused (parsed);
    return 0;
}
