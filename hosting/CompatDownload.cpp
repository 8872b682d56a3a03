/*
 * Fetches the compatibility list over the network and turns it into table rows. The address is
 * checked first, then the answer passes status, size, encoding and parse checks in turn; the first
 * failure ends the fetch with nullopt, so a caller gets a fully read table or none. The call
 * blocks its thread, and the cancel scope lets the owner's shutdown cut it short.
 */
#include "hosting/CompatDownload.h"

#include "engine/BackgroundTasks.h"
#include "hosting/CompatTable.h"

namespace
{
constexpr int connectionTimeoutMs = 3000;

bool isLoopbackHost (const juce::String& host)
{
    const auto lower = host.toLowerCase();

    if (lower == "localhost" || lower == "[::1]" || lower == "::1")
        return true;

    juce::StringArray parts;
    parts.addTokens (lower, ".", {});
    return parts.size() == 4 && parts[0] == "127" && lower.containsOnly ("0123456789.");
}

// The host of "scheme://host[:port][/...]", brackets of an IPv6 host kept.
juce::String hostOf (const juce::String& url)
{
    const auto rest = url.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);
    // Text before an @ is user information, not the host: localhost@other:80 gives "other" and so
    // does not count as loopback.
    const auto hostAndPort = rest.fromLastOccurrenceOf ("@", false, false);

    if (hostAndPort.startsWithChar ('['))
        return hostAndPort.upToFirstOccurrenceOf ("]", true, false);

    return hostAndPort.upToFirstOccurrenceOf (":", false, false);
}
} // namespace

juce::URL makeCompatListUrl (const juce::String& serviceBaseUrl)
{
    const auto base = serviceBaseUrl.trim();
    const auto scheme = base.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    const auto host = hostOf (base);

    if (host.isEmpty() || ! base.contains ("://"))
        return {};

    const auto allowed = scheme == "https" || (scheme == "http" && isLoopbackHost (host));

    if (! allowed)
        return {};

    return juce::URL (base.trimCharactersAtEnd ("/") + "/api/admin/synth-compat");
}

BackgroundTasks& getCompatDownloadTasks()
{
    static BackgroundTasks tasks;
    return tasks;
}

std::optional<CompatTable> fetchSynthCompatList (const juce::String& serviceBaseUrl, BackgroundTasks& owner)
{
    const auto url = makeCompatListUrl (serviceBaseUrl);

    if (url.isEmpty())
        return std::nullopt;

    // No redirects: one could lead from HTTPS to a plain-HTTP host.
    juce::WebInputStream stream (url, false);
    stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

    // Declared after the stream, so the scope ends before the stream that its callback refers to.
    const BackgroundTasks::CancelScope cancelOnShutdown (owner, [&stream] { stream.cancel(); });

    if (cancelOnShutdown.isCancelled() || ! stream.connect (nullptr) || stream.isError())
        return std::nullopt;

    const auto status = stream.getStatusCode();
    if (status < 200 || status > 299)
        return std::nullopt;

    juce::MemoryOutputStream body;
    // One byte more than the limit is let in on purpose: a body of exactly the limit passes, and a
    // longer one shows up as too large without being read to its end.
    body.writeFromInputStream (stream, (juce::int64) maxCompatListBytes + 1);

    // Asked again, because a cancel during the read can leave a cut-off body.
    if (cancelOnShutdown.isCancelled() || body.getDataSize() == 0 || body.getDataSize() > maxCompatListBytes)
        return std::nullopt;

    const auto* text = static_cast<const char*> (body.getData());
    if (! juce::CharPointer_UTF8::isValidString (text, (int) body.getDataSize()))
        return std::nullopt;

    CompatTable rows;
    if (! parseCompatList (juce::String::fromUTF8 (text, (int) body.getDataSize()), rows))
        return std::nullopt;

    return rows;
}
