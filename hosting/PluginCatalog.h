#pragma once

#include <functional>

// The processor's catalogue of the VST3 plug-ins found on this machine, created on first use.
// Scans and the compatibility table fill it; the synth browser shows it.
class PluginCatalog
{
public:
    PluginCatalog() = default;

    // Message thread; called after each update of the compatibility list. Empty at creation.
    std::function<void()> onCompatListUpdated;
};
