#pragma once

#include <juce_core/juce_core.h>

// Reads the framework's "size.base64" text form of a memory block from outside data. The
// framework's own reader allocates whatever size the text announces, so a damaged or hostile
// prefix ("-1.", "99999999999.") would ask for gigabytes or write through a failed allocation.
// Here the announced size must fit what the text can hold; false leaves `out` empty.
bool decodeBase64Block (const juce::String& text, juce::MemoryBlock& out);
