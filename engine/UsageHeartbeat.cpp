/*
 * Reports one use of the plugin as a small JSON message, off the caller's thread.
 * startUsageHeartbeat launches a thread on a BackgroundTasks owner; that thread waits out the
 * delay in sendUsageHeartbeat, gathers the system and host names, and hands the finished body to
 * postUsageHeartbeat. The owner is passed down through these steps so that its shutdown can end
 * either the wait or the connection.
 */
#include "engine/UsageHeartbeat.h"

#include "engine/BackgroundTasks.h"
#include "engine/SavedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr int connectionTimeoutMs = 5000;
constexpr int maxRedirects = 5;

// The heartbeat threads copy everything they need when they start, so they depend on no other
// object of the module and their owner may be torn down in any order with the rest.
BackgroundTasks& getHeartbeatTasks()
{
    // Built on the first call and shared by every later one in the module.
    static BackgroundTasks tasks;
    return tasks;
}
} // namespace

juce::String getHeartbeatOsName()
{
    const auto type = juce::SystemStats::getOperatingSystemType();

    // The type combines a family bit with the particular version, so a mask test matches whichever
    // release is running where an equality test would not.
    if ((type & juce::SystemStats::Windows) != 0) return "Windows";
    if ((type & juce::SystemStats::MacOSX) != 0)  return "macOS";
    if ((type & juce::SystemStats::Linux) != 0)   return "Linux";

    return juce::SystemStats::getOperatingSystemName();
}

juce::String getHeartbeatDawName (const juce::String& hostDescription)
{
    return hostDescription.isEmpty() ? juce::String ("Unknown DAW") : hostDescription;
}

juce::String getRunningDawName()
{
    return getHeartbeatDawName (juce::PluginHostType().getHostDescription());
}

juce::String buildHeartbeatBody (const juce::String& sessionId, const juce::String& os, const juce::String& daw)
{
    auto* object = new juce::DynamicObject();
    // The var holds a counted reference that frees the object on return, so the raw pointer is
    // good only while body lives.
    const juce::var body (object);

    object->setProperty ("session_id", sessionId);
    object->setProperty ("version", SavedState::versionText);
    object->setProperty ("os", os);
    object->setProperty ("daw", daw);

    return juce::JSON::toString (body, true);
}

void postUsageHeartbeat (const juce::String& baseUrl, const juce::String& body, BackgroundTasks& owner)
{
    // getNumBytesAsUTF8 leaves out the terminating zero, so the request carries the JSON text
    // alone.
    const auto url = juce::URL (baseUrl).getChildURL ("api/heartbeat")
                                        .withPOSTData (juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8()));

    juce::WebInputStream stream (url, false);
    stream.withExtraHeaders ("Content-Type: application/json")
          .withConnectionTimeout (connectionTimeoutMs)
          .withNumRedirectsToFollow (maxRedirects);

    // Declared after the stream its callback refers to, so the scope ends before the stream does.
    const BackgroundTasks::CancelScope cancelOnShutdown (owner, [&stream] { stream.cancel(); });

    if (cancelOnShutdown.isCancelled())
        return;

    // Sending is all that matters: the answer is left unread and a failure goes unnoticed.
    stream.connect (nullptr);
}

void sendUsageHeartbeat (BackgroundTasks& owner, const juce::String& baseUrl, const juce::String& sessionId,
                         int delayMs)
{
    if (! owner.waitUnlessStopped (delayMs))
        return;

    postUsageHeartbeat (baseUrl, buildHeartbeatBody (sessionId, getHeartbeatOsName(), getRunningDawName()), owner);
}

bool startUsageHeartbeat (BackgroundTasks& owner, const juce::String& baseUrl, const juce::String& sessionId,
                          int delayMs)
{
    // The strings are captured by value because the caller's references may be gone before the
    // delayed send.
    return owner.launch ([baseUrl, sessionId, delayMs] (BackgroundTasks& tasks)
    {
        sendUsageHeartbeat (tasks, baseUrl, sessionId, delayMs);
    });
}

bool startUsageHeartbeat (const juce::String& baseUrl, const juce::String& sessionId)
{
    auto& owner = getHeartbeatTasks();
    owner.drainAtFrameworkShutdown();
    return startUsageHeartbeat (owner, baseUrl, sessionId);
}
