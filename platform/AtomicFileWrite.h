#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Writes a file beside the target and moves it over the target only when every byte went out,
// so a failed or interrupted write never leaves a half-written file and never loses the old one.
// `write` fills the stream and returns false to give up. True when the target now holds the
// new contents.
bool replaceFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);
