#include "engine/UpdateCheck.h"

#include "engine/BackgroundTasks.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{
constexpr int connectionTimeoutMs = 5000;
constexpr int maxRedirects = 5;

// atoi's reading of one part, kept within int where atoi itself would overflow.
int readVersionPart (const juce::String& part)
{
    const auto value = std::strtol (part.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
}

// The holder and the owner of the check threads that write into it, in one static so that the
// owner (declared last, destroyed first) joins its threads while the holder still exists.
struct UpdateCheckGlobals
{
    UpdateStatus status;
    BackgroundTasks checks;
};

UpdateCheckGlobals& getGlobals()
{
    static UpdateCheckGlobals globals;
    return globals;
}
} // namespace

bool VersionNumber::isNewerThan (const VersionNumber& other) const noexcept
{
    if (major != other.major) return major > other.major;
    if (minor != other.minor) return minor > other.minor;
    if (patch != other.patch) return patch > other.patch;
    return build > other.build;
}

VersionNumber parseVersion (const juce::String& text)
{
    int parts[4] = {};
    int start = 0;

    for (int index = 0; index < 4; ++index)
    {
        const auto stop = text.indexOfChar (start, '.');
        parts[index] = readVersionPart (stop < 0 ? text.substring (start) : text.substring (start, stop));

        if (stop < 0)
            break;

        start = stop + 1;
    }

    return { parts[0], parts[1], parts[2], parts[3] };
}

juce::String findLatestVersion (const juce::String& answer)
{
    static const juce::String marker ("\"latest\":\"");

    const auto found = answer.indexOf (marker);

    if (found < 0)
        return {};

    const auto start = found + marker.length();
    const auto end = answer.indexOfChar (start, '"');

    if (end <= start)
        return {};

    return answer.substring (start, end);
}

juce::String UpdateStatus::Text::get() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return text;
}

void UpdateStatus::Text::set (const juce::String& newText)
{
    const std::lock_guard<std::mutex> guard (lock);
    text = newText;
}

UpdateStatus& getUpdateStatus()
{
    return getGlobals().status;
}

void applyUpdateAnswer (UpdateStatus& status, const juce::String& answer)
{
    const auto latest = findLatestVersion (answer);

    if (latest.isEmpty())
        return;

    // The text goes in before the flag, so whoever sees the flag raised finds the version too.
    status.latestVersion.set (latest);

    if (parseVersion (latest).isNewerThan (parseVersion (currentReleaseVersion)))
        status.updateAvailable = true;
}

void checkForUpdate (UpdateStatus& status, const juce::String& baseUrl, BackgroundTasks& owner)
{
    juce::WebInputStream stream (juce::URL (baseUrl).getChildURL ("api/version"), false);
    stream.withConnectionTimeout (connectionTimeoutMs)
          .withNumRedirectsToFollow (maxRedirects);

    const BackgroundTasks::CancelScope cancelOnShutdown (owner, [&stream] { stream.cancel(); });

    if (cancelOnShutdown.isCancelled() || ! stream.connect (nullptr) || stream.isError())
        return;

    // An error page is not an answer, whatever it holds.
    const auto statusCode = stream.getStatusCode();

    if (statusCode < 200 || statusCode > 299)
        return;

    juce::MemoryOutputStream answer;
    answer.writeFromInputStream (stream, (juce::int64) maxUpdateAnswerBytes + 1);

    if (cancelOnShutdown.isCancelled() || answer.getDataSize() > maxUpdateAnswerBytes)
        return;

    // The framework's UTF-8 reading trusts every lead byte; text that is not UTF-8 is no answer.
    const auto* text = static_cast<const char*> (answer.getData());
    if (! juce::CharPointer_UTF8::isValidString (text, (int) answer.getDataSize()))
        return;

    applyUpdateAnswer (status, juce::String::fromUTF8 (text, (int) answer.getDataSize()));
}

bool startUpdateCheck (UpdateStatus& status, const juce::String& baseUrl, BackgroundTasks& owner)
{
    return owner.launch ([&status, baseUrl] (BackgroundTasks& tasks)
    {
        checkForUpdate (status, baseUrl, tasks);
    });
}

bool startUpdateCheck (UpdateStatus& status, const juce::String& baseUrl)
{
    auto& globals = getGlobals();
    globals.checks.drainAtFrameworkShutdown();
    return startUpdateCheck (status, baseUrl, globals.checks);
}
