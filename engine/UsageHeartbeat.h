#pragma once

#include <juce_core/juce_core.h>

class BackgroundTasks;

// How long after a processor is created its heartbeat goes out.
inline constexpr int heartbeatDelayMs = 10000;

// The operating system's family name: "Windows", "macOS" or "Linux".
juce::String getHeartbeatOsName();

// The host as the heartbeat names it: hostDescription, or "Unknown DAW" when that is empty.
juce::String getHeartbeatDawName (const juce::String& hostDescription);

// The framework's description of the running host ("Unknown" for the standalone program and any
// host it does not recognise), named as above.
juce::String getRunningDawName();

// The heartbeat's body: one single-line JSON object with "session_id", "version", "os" and "daw",
// in this order. The version is the release text the saved state carries (SavedState::versionText);
// the update check numbers the same release "0.9.71".
juce::String buildHeartbeatBody (const juce::String& sessionId, const juce::String& os, const juce::String& daw);

// POSTs body as "application/json" to baseUrl (scheme and host) + "/api/heartbeat". The answer is
// not read; failures and shutdown of owner end it silently.
void postUsageHeartbeat (const juce::String& baseUrl, const juce::String& body, BackgroundTasks& owner);

// The heartbeat thread's body: waits delayMs unless owner shuts down first, then posts one
// heartbeat for sessionId to baseUrl. Touches nothing but its arguments.
void sendUsageHeartbeat (BackgroundTasks& owner, const juce::String& baseUrl, const juce::String& sessionId,
                         int delayMs = heartbeatDelayMs);

// Starts sendUsageHeartbeat on a thread of owner and returns at once; false when no thread was
// started.
bool startUsageHeartbeat (BackgroundTasks& owner, const juce::String& baseUrl, const juce::String& sessionId,
                          int delayMs = heartbeatDelayMs);

// The entry for each processor created: sends the heartbeat for sessionId to the service at
// baseUrl, on a thread of the module's heartbeat owner. The heartbeat may outlive the processor;
// the owner stops it when the module is unloaded.
bool startUsageHeartbeat (const juce::String& baseUrl, const juce::String& sessionId);
