/*
 * Tests the update check in two layers. The first tests take the pure steps one at a time: reading
 * a version, ordering two of them, finding the announced text in an answer and folding an answer
 * into an UpdateStatus. The later ones run the whole exchange over HTTP, mostly against a
 * LocalHttpServer. checkForUpdate has finished when it returns, so its tests read the status at
 * once, while startUpdateCheck leaves the work to another thread and its tests must wait. The
 * tables put the running release at 0.9.71, so a change of that release means changing them too.
 */
#include "engine/UpdateCheck.h"

#include "engine/BackgroundTasks.h"
#include "engine/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <thread>

namespace
{
// Equality of all four parts, so a number that lands in the wrong part fails the parse test.
bool sameVersion (const VersionNumber& a, const VersionNumber& b)
{
    return a.major == b.major && a.minor == b.minor && a.patch == b.patch && a.build == b.build;
}

// Polls with a generous bound, for results that another thread delivers.
bool eventually (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    // A steady clock, so that setting the system time during a test neither shortens nor stretches
    // the bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // The condition is tried before the deadline is looked at, so a result already there returns
    // at once, and one that arrives during the last sleep still counts.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return true;
}

// Writes the key, the colon and the quoted value without blanks between them, the only form
// findLatestVersion accepts. The version goes in unescaped, so a quote inside it would end the
// value early.
juce::String answerAnnouncing (const juce::String& version)
{
    return "{\"name\":\"Kestrelune\",\"latest\":\"" + version + "\",\"notes\":\"\"}";
}
} // namespace

TEST (UpdateCheck, ParsesVersionPartsTheWayAtoiReadsThem)
{
    struct Case { const char* text; VersionNumber expected; };

    // Parts that are missing read as 0, which is how "1.0" and "7." fill up to four. 99999999999
    // is larger than an int holds and stops at INT_MAX instead of wrapping, and the part after it
    // is still read, giving 1.
    const Case cases[] = {
        { "0.9.71",        { 0, 9, 71, 0 } },
        { "0.9.7.1",       { 0, 9, 7, 1 } },
        { "1.0",           { 1, 0, 0, 0 } },
        { "1..2",          { 1, 0, 2, 0 } },   // an empty part is a part
        { "",              { 0, 0, 0, 0 } },
        { "v1.0",          { 0, 0, 0, 0 } },   // no leading digits, and "0" after
        { "2.0-beta.3",    { 2, 0, 3, 0 } },   // reading stops at the first non-digit
        { " 3.+4.-5.6",    { 3, 4, -5, 6 } },  // leading blanks and signs
        { "1.2.3.4.5.6",   { 1, 2, 3, 4 } },   // parts after the fourth are ignored
        { "7.",            { 7, 0, 0, 0 } },
        { "99999999999.1", { INT_MAX, 1, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto parsed = parseVersion (c.text);
        EXPECT_TRUE (sameVersion (parsed, c.expected))
            << "\"" << c.text << "\" gave " << parsed.major << "." << parsed.minor << "." << parsed.patch << "." << parsed.build;
    }
}

TEST (UpdateCheck, TheFirstDifferingPartDecidesWhichIsNewer)
{
    struct Case { VersionNumber a, b; bool aIsNewer; };

    // Parts compare as numbers from major down to build: 0.9.8 is older than 0.9.71 because 8 <
    // 71, though as text "8" sorts after "71". Equal versions are not newer, so the running
    // release does not announce itself.
    const Case cases[] = {
        { { 0, 9, 72, 0 }, { 0, 9, 71, 0 }, true },
        { { 0, 9, 71, 0 }, { 0, 9, 71, 0 }, false },
        { { 0, 9, 71, 1 }, { 0, 9, 71, 0 }, true },
        { { 1, 0, 0, 0 },  { 0, 99, 99, 99 }, true },
        { { 0, 9, 8, 0 },  { 0, 9, 71, 0 }, false },
        { { 0, 10, 0, 0 }, { 0, 9, 71, 0 }, true },
        { { 0, 9, 71, 0 }, { 0, 9, 71, 5 }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.a.isNewerThan (c.b), c.aIsNewer)
            << c.a.major << "." << c.a.minor << "." << c.a.patch << "." << c.a.build << " vs "
            << c.b.major << "." << c.b.minor << "." << c.b.patch << "." << c.b.build;
}

TEST (UpdateCheck, FindsTheAnnouncedVersionOnlyInTheExactForm)
{
    struct Case { const char* answer; const char* expected; };

    // The answer is searched as text, not parsed as JSON, so valid JSON with a blank beside the
    // colon gives nothing. An empty result stands for a missing key, an empty value and an
    // unterminated one alike. What is found comes back as it is, "1.0 beta" included, without a
    // check that it is a version.
    const Case cases[] = {
        { R"({"latest":"0.9.72"})",                          "0.9.72" },
        { R"({"url":"https://x","latest":"1.0","x":"y"})",   "1.0" },
        { R"({"latest":"1.0","latest":"2.0"})",              "1.0" },    // the first one counts
        { R"({"latest": "1.0"})",                            "" },       // a blank after the colon
        { R"({ "latest" : "1.0" })",                         "" },
        { R"({"latest":""})",                                "" },       // empty value
        { R"({"latest":"1.0)",                               "" },       // unterminated
        { R"({"version":"1.0"})",                            "" },
        { "<html><body>Service unavailable</body></html>",   "" },
        { "",                                                "" },
        { R"({"latest":"1.0 beta"})",                        "1.0 beta" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findLatestVersion (c.answer), juce::String (c.expected)) << c.answer;
}

TEST (UpdateCheck, AnswerRaisesTheFlagOnlyForANewerReleaseButAlwaysKeepsTheVersion)
{
    struct Case { juce::String answer; bool raised; const char* latest; };

    const Case cases[] = {
        { answerAnnouncing ("0.9.72"),   true,  "0.9.72" },
        { answerAnnouncing ("0.9.71.1"), true,  "0.9.71.1" },
        { answerAnnouncing ("1.0"),      true,  "1.0" },
        { answerAnnouncing ("0.9.71"),   false, "0.9.71" },
        { answerAnnouncing ("0.9.7.1"),  false, "0.9.7.1" },  // the heartbeat's spelling: 7 < 71
        { answerAnnouncing ("0.9.8"),    false, "0.9.8" },    // 8 < 71
        { answerAnnouncing ("v1.0"),     false, "v1.0" },     // reads as 0.0.0.0
        { R"({"latest": "2.0"})",        false, "" },
        { "not an answer",               false, "" },
    };

    for (const auto& c : cases)
    {
        // A new status for each case: a raised flag is not lowered again, so a shared one would
        // carry true into the cases that expect false.
        UpdateStatus status;
        applyUpdateAnswer (status, c.answer);

        EXPECT_EQ (status.updateAvailable.load(), c.raised) << c.answer;
        EXPECT_EQ (status.latestVersion.get(), juce::String (c.latest)) << c.answer;
    }
}

TEST (UpdateCheck, ALaterOlderAnswerReplacesTheTextButNeverLowersTheFlag)
{
    UpdateStatus status;

    applyUpdateAnswer (status, answerAnnouncing ("1.0"));
    // 0.9.8 is older than the running release, so only the text changes. From here the flag and
    // the text tell of different answers, and a reader must not take the text for the release that
    // raised the flag.
    applyUpdateAnswer (status, answerAnnouncing ("0.9.8"));
    EXPECT_TRUE (status.updateAvailable);
    EXPECT_EQ (status.latestVersion.get(), "0.9.8");

    // No version is found here, and the empty result is not stored over the earlier text.
    applyUpdateAnswer (status, "garbled");
    EXPECT_TRUE (status.updateAvailable);
    EXPECT_EQ (status.latestVersion.get(), "0.9.8");
}

TEST (UpdateCheck, AsksTheServiceAndTakesInItsAnswer)
{
    struct Case { int httpStatus; juce::String body; bool raised; const char* latest; };

    // The 500 and 404 rows carry a body that would raise the flag if it were read, so they show
    // that the HTTP status decides first.
    const Case cases[] = {
        { 200, answerAnnouncing ("0.9.72"),  true,  "0.9.72" },
        { 200, answerAnnouncing ("1.0"),     true,  "1.0" },
        { 200, answerAnnouncing ("0.9.71"),  false, "0.9.71" },
        { 200, answerAnnouncing ("0.9.7.1"), false, "0.9.7.1" },
        { 200, answerAnnouncing ("0.9.8"),   false, "0.9.8" },
        { 200, "\x01\x02 garbled {{{",       false, "" },
        { 200, "",                           false, "" },
        { 500, answerAnnouncing ("1.0"),     false, "" },  // an error page is no answer
        { 404, answerAnnouncing ("1.0"),     false, "" },
    };

    for (const auto& c : cases)
    {
        LocalHttpServer server ({ c.httpStatus, c.body });
        ASSERT_TRUE (server.isListening());

        // Locals are destroyed in reverse order, so the owner of the tasks goes before the status
        // and the server that those tasks use. Keep this order of declaration.
        UpdateStatus status;
        BackgroundTasks owner;
        checkForUpdate (status, server.getBaseUrl(), owner);

        const auto requests = server.getRequests();
        // Asserted, not expected, because the next lines index the first request.
        ASSERT_EQ (requests.size(), 1u) << c.body;
        EXPECT_EQ (requests[0].method, "GET");
        EXPECT_EQ (requests[0].path, "/api/version");

        EXPECT_EQ (status.updateAvailable.load(), c.raised) << c.httpStatus << " " << c.body;
        EXPECT_EQ (status.latestVersion.get(), juce::String (c.latest)) << c.httpStatus << " " << c.body;
    }
}

TEST (UpdateCheck, AnAnswerAboveTheSizeLimitIsNoAnswer)
{
    // Pads the answer with blanks at its end to an exact number of bytes: the JSON itself takes
    // 47, so 100 bytes would mean 53 blanks. The version stays at the front, so a check that cut a
    // long body at the limit and read the rest would still find it and fail the test. Sizes below
    // 47 would wrap the unsigned subtraction.
    const auto answerOfSize = [] (size_t bytes)
    {
        auto body = answerAnnouncing ("1.0");
        return body + juce::String::repeatedString (" ", (int) (bytes - (size_t) body.getNumBytesAsUTF8()));
    };

    struct Case { size_t answerBytes; bool taken; };
    // The limit itself is still accepted, and one byte more refuses the whole answer.
    const Case cases[] = {
        { maxUpdateAnswerBytes, true },
        { maxUpdateAnswerBytes + 1, false },
        { 64 * maxUpdateAnswerBytes, false },
    };

    for (const auto& c : cases)
    {
        LocalHttpServer server ({ 200, answerOfSize (c.answerBytes) });
        ASSERT_TRUE (server.isListening());

        UpdateStatus status;
        BackgroundTasks owner;
        checkForUpdate (status, server.getBaseUrl(), owner);

        EXPECT_EQ (status.updateAvailable.load(), c.taken) << c.answerBytes;
        EXPECT_EQ (status.latestVersion.get(), c.taken ? "1.0" : "") << c.answerBytes;
    }
}

TEST (UpdateCheck, ARefusedConnectionChangesNothing)
{
    UpdateStatus status;
    BackgroundTasks owner;

    checkForUpdate (status, "http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()), owner);

    EXPECT_FALSE (status.updateAvailable);
    EXPECT_TRUE (status.latestVersion.get().isEmpty());
}

TEST (UpdateCheck, StartingACheckReturnsBeforeTheServiceAnswers)
{
    // The last argument makes the server hold its answers back until releaseAnswers is called.
    LocalHttpServer server ({ 200, answerAnnouncing ("0.9.72"), true });
    ASSERT_TRUE (server.isListening());

    UpdateStatus status;
    BackgroundTasks owner;

    ASSERT_TRUE (startUpdateCheck (status, server.getBaseUrl(), owner));

    // The check is on its way and the service has not answered: nothing is known yet.
    ASSERT_TRUE (server.waitForRequests (1));
    EXPECT_FALSE (status.updateAvailable);

    server.releaseAnswers();
    EXPECT_TRUE (eventually ([&] { return status.updateAvailable.load(); }));
    // Read right after the flag without a second wait, which holds only while the text is stored
    // before the flag goes up.
    EXPECT_EQ (status.latestVersion.get(), "0.9.72");
}

TEST (UpdateCheck, ChecksRunningAtTheSameTimeShareOneHolder)
{
    LocalHttpServer server ({ 200, answerAnnouncing ("1.0") }, 3);
    ASSERT_TRUE (server.isListening());

    UpdateStatus status;
    BackgroundTasks owner;

    // The three checks write to one status and would store the same version, so the result does
    // not depend on which finishes first.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (startUpdateCheck (status, server.getBaseUrl(), owner));

    ASSERT_TRUE (server.waitForAnswers (3));
    // An answer sent by the server may not yet be taken in by the check, hence this second wait.
    EXPECT_TRUE (eventually ([&] { return status.updateAvailable.load(); }));
    // The first check to finish raises the flag while others may still be at work, so the owner is
    // shut down before the final reads.
    owner.shutdown();

    EXPECT_EQ (server.getRequests().size(), 3u);
    EXPECT_EQ (status.latestVersion.get(), "1.0");
}

TEST (UpdateCheck, WithoutANetworkTheCheckEndsSilently)
{
    UpdateStatus status;
    BackgroundTasks owner;

    // The ".invalid" top-level name never resolves, so this fails the way an offline machine does.
    checkForUpdate (status, "https://kestrelune.invalid", owner);

    EXPECT_FALSE (status.updateAvailable);
    EXPECT_TRUE (status.latestVersion.get().isEmpty());
}

TEST (UpdateCheck, ShutdownCutsAnUnansweredRequestShort)
{
    LocalHttpServer server ({ 200, answerAnnouncing ("1.0"), true }); // never released
    ASSERT_TRUE (server.isListening());

    UpdateStatus status;
    BackgroundTasks owner;

    ASSERT_TRUE (startUpdateCheck (status, server.getBaseUrl(), owner));
    // Makes sure that shutdown meets a request in flight and not a task that has yet to start.
    ASSERT_TRUE (server.waitForRequests (1));

    // The request's own time-out is five seconds; shutdown must not wait for it.
    const auto start = std::chrono::steady_clock::now();
    owner.shutdown();
    const auto waited = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

    // Waiting out the five-second time-out would exceed this bound, and a slow machine still has
    // room below it.
    EXPECT_LT (waited, 4000.0);
    // The held answer announces 1.0, which would have raised the flag had it been taken in.
    EXPECT_FALSE (status.updateAvailable);
    EXPECT_TRUE (status.latestVersion.get().isEmpty());
}
