#pragma once

#include <juce_core/juce_core.h>

// The framework's JSON parser recurses once per nesting level, so text of many thousand opening
// brackets would exhaust the stack. Readers of outside JSON check the depth first.
// Mirrors the parser's view of strings (either quote character, backslash escapes) so that
// brackets inside strings are not counted.
bool jsonNestsDeeperThan (const juce::String& text, int limit);
