/*
 * Keeps two function pointers in atomics so that code here can reach a theme owned by another
 * layer; null in either means nothing is installed there.
 */
#include "engine/DocumentTheme.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace DocumentTheme
{
namespace
{
std::atomic<Capture> installedCapture { nullptr };
std::atomic<Apply> installedApply { nullptr };
} // namespace

bool onThemeThread()
{
    return juce::MessageManager::getInstanceWithoutCreating() == nullptr
           || juce::MessageManager::existsAndIsCurrentThread();
}

void install (Capture capture, Apply apply)
{
    installedCapture = capture;
    installedApply = apply;
}

std::unique_ptr<juce::XmlElement> capture()
{
    if (auto* function = installedCapture.load())
        return function();
    return nullptr;
}

bool apply (const juce::XmlElement& theme)
{
    // Loaded once, so the pointer tested is the one called even if install runs in between.
    auto* function = installedApply.load();
    if (function == nullptr)
        return false;
    function (theme);
    return true;
}
} // namespace DocumentTheme
