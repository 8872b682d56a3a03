#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The colour theme is saved with a document but lives above the engine, on the message thread.
// The layer that owns it installs how to capture and apply it; without that, documents keep
// whatever theme element they were restored with.
namespace DocumentTheme
{
using Capture = std::unique_ptr<juce::XmlElement> (*)();
using Apply = void (*) (const juce::XmlElement&);

void install (Capture capture, Apply apply);

// True where the theme may be touched: on the message thread, or in a process that has none.
bool onThemeThread();

// Message thread only. capture gives null and apply does nothing (and says so) while none is
// installed.
std::unique_ptr<juce::XmlElement> capture();
bool apply (const juce::XmlElement& theme);
} // namespace DocumentTheme
