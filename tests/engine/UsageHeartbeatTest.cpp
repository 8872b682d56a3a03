/*
 * Tests the usage heartbeat, a small JSON body naming the session, version, system and host, which
 * startUsageHeartbeat posts once from a BackgroundTasks owner after a wait. The first tests check
 * the body and the names by themselves, the later ones the sending against a LocalHttpServer, with
 * the wait set to 0 unless the wait is what they test. Where a request is expected, the test waits
 * for the server before it shuts the owner down, because shutdown cuts short both the wait and a
 * request under way.
 */
#include "engine/UsageHeartbeat.h"

#include "engine/BackgroundTasks.h"
#include "engine/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
const juce::String testSessionId = "0123456789abcdef0123456789abcdef";

// Returns the keys in the order the object holds them. Anything that is not an object, such as the
// result of a failed parse, gives an empty list and so fails the comparison with the expected
// keys.
juce::StringArray keysInOrder (const juce::var& object)
{
    juce::StringArray keys;

    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            keys.add (property.name.toString());

    return keys;
}
} // namespace

TEST (UsageHeartbeat, BodyIsOneLineOfJsonWithItsKeysInOrder)
{
    const auto body = buildHeartbeatBody (testSessionId, "Linux", "Unknown");

    EXPECT_FALSE (body.containsAnyOf ("\r\n"));

    const auto parsed = juce::JSON::parse (body);
    EXPECT_EQ (keysInOrder (parsed), juce::StringArray ({ "session_id", "version", "os", "daw" }));
    EXPECT_EQ (parsed["session_id"].toString(), testSessionId);
    // The heartbeat spells the release its own way. Read by parseVersion this would be older than
    // 0.9.71, so the two spellings must not be compared.
    EXPECT_EQ (parsed["version"].toString(), "0.9.7.1");
    EXPECT_EQ (parsed["os"].toString(), "Linux");
    EXPECT_EQ (parsed["daw"].toString(), "Unknown");
}

TEST (UsageHeartbeat, TextsThatNeedEscapingSurviveTheTrip)
{
    // Quotes and a backslash need escaping in JSON, and the bytes at the end are multi-byte UTF-8,
    // which is why the literal goes through CharPointer_UTF8.
    const juce::String awkward = juce::CharPointer_UTF8 ("Host \"Pro\" \\ 2\xe2\x80\x94\xc3\xa9");
    const auto parsed = juce::JSON::parse (buildHeartbeatBody (testSessionId, "Linux", awkward));

    EXPECT_EQ (parsed["daw"].toString(), awkward);
}

TEST (UsageHeartbeat, NamesTheHost)
{
    struct Case { const char* description; const char* expected; };

    // An empty description and the framework's "Unknown" stay apart: only the empty one is
    // replaced.
    const Case cases[] = {
        { "",             "Unknown DAW" },
        { "Unknown",      "Unknown" },
        { "Example Host", "Example Host" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getHeartbeatDawName (c.description), juce::String (c.expected)) << c.description;

    // A test program is no plug-in host the framework knows, like the standalone program.
    EXPECT_EQ (getRunningDawName(), "Unknown");
}

#if JUCE_LINUX
TEST (UsageHeartbeat, NamesTheOperatingSystemFamily)
{
    EXPECT_EQ (getHeartbeatOsName(), "Linux");
}
#endif

TEST (UsageHeartbeat, PostsOneJsonHeartbeatToTheService)
{
    LocalHttpServer server ({ 200, "{}" });
    ASSERT_TRUE (server.isListening());

    BackgroundTasks owner;
    // The 0 replaces the default ten-second wait, so the post goes out at once.
    ASSERT_TRUE (startUsageHeartbeat (owner, server.getBaseUrl(), testSessionId, 0));

    ASSERT_TRUE (server.waitForAnswers (1));
    owner.shutdown();

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);

    const auto& request = requests[0];
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.path, "/api/heartbeat");
    EXPECT_EQ (request.headers.getValue ("Content-Type", {}), "application/json");
    // The header counts UTF-8 bytes, not characters; the two differ as soon as a host name is not
    // plain ASCII.
    EXPECT_EQ (request.headers.getValue ("Content-Length", {}).getIntValue(), (int) request.body.getNumBytesAsUTF8());

    const auto parsed = juce::JSON::parse (request.body);
    EXPECT_EQ (keysInOrder (parsed), juce::StringArray ({ "session_id", "version", "os", "daw" }));
    EXPECT_EQ (parsed["session_id"].toString(), testSessionId);
    EXPECT_EQ (parsed["version"].toString(), "0.9.7.1");
    // Compared with the function and not with a literal, so the test holds on other platforms too.
    EXPECT_EQ (parsed["os"].toString(), getHeartbeatOsName());
    EXPECT_EQ (parsed["daw"].toString(), "Unknown");
}

TEST (UsageHeartbeat, AnErrorAnswerOrARefusedConnectionEndsTheHeartbeatQuietly)
{
    LocalHttpServer failing ({ 500, "oops" });
    ASSERT_TRUE (failing.isListening());

    BackgroundTasks owner;
    ASSERT_TRUE (startUsageHeartbeat (owner, failing.getBaseUrl(), testSessionId, 0));
    ASSERT_TRUE (startUsageHeartbeat (owner, "http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()),
                                      testSessionId, 0));

    // Only the failing server can be waited for; the refused connection leaves nothing to observe.
    ASSERT_TRUE (failing.waitForAnswers (1));
    owner.shutdown();

    // Sent once, never retried.
    EXPECT_EQ (failing.getRequests().size(), 1u);
}

TEST (UsageHeartbeat, ShutdownDuringTheWaitEndsItPromptlyWithoutSending)
{
    LocalHttpServer server ({ 200, "{}" });
    ASSERT_TRUE (server.isListening());

    BackgroundTasks owner;
    ASSERT_TRUE (startUsageHeartbeat (owner, server.getBaseUrl(), testSessionId)); // the real ten-second wait

    const auto start = std::chrono::steady_clock::now();
    owner.shutdown();
    const auto waited = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

    // Half of the real wait, so a shutdown that slept it out would fail.
    EXPECT_LT (waited, 5000.0);
    // The server was listening all along, so an empty list means that shutdown dropped the post
    // instead of sending it early.
    EXPECT_TRUE (server.getRequests().empty());
}

TEST (UsageHeartbeat, ShutdownCutsAnUnansweredPostShort)
{
    LocalHttpServer server ({ 200, "{}", true }); // never answers
    ASSERT_TRUE (server.isListening());

    BackgroundTasks owner;
    ASSERT_TRUE (startUsageHeartbeat (owner, server.getBaseUrl(), testSessionId, 0));
    ASSERT_TRUE (server.waitForRequests (1));

    // The request's own time-out is five seconds; shutdown must not wait for it.
    const auto start = std::chrono::steady_clock::now();
    owner.shutdown();
    const auto waited = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

    EXPECT_LT (waited, 4000.0);
}
