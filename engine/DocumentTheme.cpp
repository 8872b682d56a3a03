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

void apply (const juce::XmlElement& theme)
{
    if (auto* function = installedApply.load())
        function (theme);
}
} // namespace DocumentTheme
