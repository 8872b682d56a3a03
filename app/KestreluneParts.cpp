#include "app/KestreluneParts.h"

#include "editor/PluginEditor.h"
#include "engine/ProcessorParts.h"
#include "engine/UsageHeartbeat.h"
#include "hosting/SoundEngines.h"
#include "settings/AppSettings.h"
#include "ui/ThemeManager.h"

namespace
{
juce::AudioProcessorEditor* createKestreluneEditor (KestreluneAudioProcessor& processor)
{
    return new KestreluneAudioProcessorEditor (processor);
}

void startInstanceHeartbeat()
{
    // Read here rather than on the heartbeat thread, so that thread never touches the settings,
    // which the module may already be tearing down when the thread wakes.
    auto& settings = AppSettings::getInstance();
    startUsageHeartbeat (settings.serviceBaseUrl, settings.getSessionId());
}
} // namespace

void installKestreluneParts()
{
    ProcessorParts parts;
    parts.createSoundBackend = createSoundEngines;
    parts.createEditor = createKestreluneEditor;
    parts.instanceCreated = startInstanceHeartbeat;
    installProcessorParts (parts);

    // The standalone program restores its document before any window exists.
    ThemeManager::installDocumentTheme();
}
