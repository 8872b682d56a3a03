/*
 * Drives the audition server over real loopback sockets, and the message and MIDI decoders
 * directly. Small builders turn note events into MIDI file bytes, then base64, then a JSON
 * message; TestClient sends that to a bridge, whose callback stores the decoded notes under a
 * mutex. Deliveries and connection counts change outside the test thread, so tests wait for them
 * with a deadline instead of reading them straight after a send. Where a message must be ignored,
 * a later valid one or a closing handshake shows that it has already been read.
 */
#include "engine/AuditionBridge.h"
#include "engine/AuditionDecoding.h"
#include "engine/AuditionServer.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

// Asio's defaulted enable_if pointers trip this warning wherever its templates are instantiated.
#if defined (__GNUC__)
 #pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#endif

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace
{
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;
using namespace std::chrono_literals;

// Waits are bounded only so that a broken server fails the test instead of hanging it.
constexpr auto generousWait = 10s;

//==============================================================================
// MIDI files built with the framework's writer, as a client would send them.

struct MidiEvent
{
    int track;
    // Absolute position from the start of the file, not the gap since the previous event; the file
    // writer works out the gaps.
    double tick;
    juce::MidiMessage message;
};

MidiEvent on (double tick, int note, int velocity = 100, int channel = 1, int track = 0)
{
    return { track, tick, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) };
}

// Without a velocity parameter the channel comes directly after the note, unlike in on: on (0, 60,
// 100, 2) and off (480, 60, 2) are both on channel 2.
MidiEvent off (double tick, int note, int channel = 1, int track = 0)
{
    return { track, tick, juce::MidiMessage::noteOff (channel, note) };
}

MidiEvent tempo (double tick, double bpm)
{
    // A tempo event stores microseconds per quarter note, so 120 bpm becomes 60000000 / 120 =
    // 500000.
    return { 0, tick, juce::MidiMessage::tempoMetaEvent ((int) std::lround (60000000.0 / bpm)) };
}

juce::MemoryBlock midiFileBytes (const std::vector<MidiEvent>& events, int ticksPerQuarter = 480,
                                 bool frameBased = false)
{
    int numTracks = 1;

    // The highest track index decides the count, with at least one track, so an empty event list
    // still gives a valid file with one empty track.
    for (const auto& e : events)
        numTracks = std::max (numTracks, e.track + 1);

    std::vector<juce::MidiMessageSequence> tracks ((size_t) numTracks);

    for (const auto& e : events)
    {
        auto m = e.message;
        m.setTimeStamp (e.tick);
        // addEvent inserts by time stamp, so callers may list events of a track in any order.
        tracks[(size_t) e.track].addEvent (m);
    }

    juce::MidiFile file;

    // 25 frames of 40 subframes make 1000 ticks a second, a time format that knows no quarter
    // notes. ticksPerQuarter is ignored in that case, which is why the frame-based row passes 0
    // for it.
    if (frameBased)
        file.setSmpteTimeFormat (25, 40);
    else
        file.setTicksPerQuarterNote (ticksPerQuarter);

    for (auto& t : tracks)
        file.addTrack (t);

    juce::MemoryOutputStream out;
    // Type 1 lets several tracks share one timeline, which the cases with notes in two tracks
    // depend on.
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

juce::String base64Of (const juce::MemoryBlock& bytes)
{
    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

juce::String auditionMessage (const juce::String& base64Data, const juce::var& name = "clip")
{
    // The juce::var wrapped around each object further down takes a counted reference and thereby
    // owns it, so nothing is deleted by hand.
    auto* payload = new juce::DynamicObject();
    payload->setProperty ("data", base64Data);

    // A void name leaves the property out altogether, which differs from sending an empty label.
    if (! name.isVoid())
        payload->setProperty ("name", name);

    auto* root = new juce::DynamicObject();
    root->setProperty ("type", "AUDITION_UPDATE");
    root->setProperty ("payload", juce::var (payload));
    return juce::JSON::toString (juce::var (root), true);
}

// The note from tick 960 to 1440 at 480 ticks per quarter note: beat 2, one beat long.
juce::String beatTwoMessage (const juce::String& name)
{
    return auditionMessage (base64Of (midiFileBytes ({ on (960, 64), off (1440, 64) })), name);
}

// Messages that must be dropped whole, whatever goes wrong in them.
std::vector<std::pair<const char*, std::string>> malformedMessages()
{
    // Rows with a wrong type or payload carry this playable file, so the defect they are named
    // after is the one reason to drop them.
    const auto valid = base64Of (midiFileBytes ({ on (0, 60), off (480, 60) }));
    // A well-formed file that holds just a tempo event: it can be parsed, yet the message must
    // still be dropped because it has no notes.
    const auto noNotes = base64Of (midiFileBytes ({ tempo (0, 120) }));

    // The nested rows hold at least 200000 open brackets, enough to exhaust the stack of a parser
    // that recurses once per level without a depth limit.
    return {
        { "not JSON", "AUDITION_UPDATE please" },
        { "truncated JSON", R"({"type":"AUDITION_UPDATE","payload":{"data":")" },
        { "an array", "[1, 2, 3]" },
        { "a bare string", R"("AUDITION_UPDATE")" },
        { "wrong type", R"({"type":"AUDITION_START","payload":{"data":")" + valid.toStdString() + R"("}})" },
        { "type not a string", R"({"type":7,"payload":{"data":")" + valid.toStdString() + R"("}})" },
        { "no payload", R"({"type":"AUDITION_UPDATE"})" },
        { "payload not an object", R"({"type":"AUDITION_UPDATE","payload":")" + valid.toStdString() + R"("})" },
        { "no data", R"({"type":"AUDITION_UPDATE","payload":{"name":"x"}})" },
        { "empty data", R"({"type":"AUDITION_UPDATE","payload":{"data":"","name":"x"}})" },
        { "bad base64", R"({"type":"AUDITION_UPDATE","payload":{"data":"TVRoZA*&^%","name":"x"}})" },
        { "not a MIDI file", auditionMessage (base64Of (juce::MemoryBlock ("hello, world", 12))).toStdString() },
        { "file without notes", auditionMessage (noNotes).toStdString() },
        { "deeply nested", std::string (1000000, '[') },
        { "deeply nested inside the payload",
          R"({"type":"AUDITION_UPDATE","payload":{"data":)" + std::string (200000, '[') },
    };
}

//==============================================================================
// A tiny WebSocket client; every operation is bounded so a broken server cannot hang a test.

class TestClient
{
public:
    // A web page's socket carries the page's origin; a local program's carries none.
    explicit TestClient (std::uint16_t port, const std::string& origin = {})
    {
        const tcp::endpoint endpoint { net::ip::make_address ("127.0.0.1"), port };

        // The decorator edits the upgrade request, so it has to be installed before the handshake
        // below sends it.
        if (! origin.empty())
            ws.set_option (websocket::stream_base::decorator ([origin] (websocket::request_type& request)
            {
                request.set (beast::http::field::origin, origin);
            }));

        auto ec = run ([&] (auto handler) { socket().async_connect (endpoint, handler); });

        if (! ec)
            ec = run ([&] (auto handler) { ws.async_handshake ("127.0.0.1", "/", handler); });

        // False after a failed TCP connect, a refused upgrade or a timeout alike; a test that
        // needs to know which one happened must use a socket of its own.
        connected = ! ec;
    }

    bool isConnected() const { return connected; }

    beast::error_code sendText (const std::string& text)
    {
        // The text or binary choice sticks to the stream for later messages, so both senders set
        // it each time.
        ws.text (true);
        // net::buffer only points at the caller's string. That works because run returns only
        // after the handler has fired, or after the socket was closed and the context run again.
        return run ([&] (auto handler) { ws.async_write (net::buffer (text), handler); });
    }

    beast::error_code sendBinary (const std::string& bytes)
    {
        ws.binary (true);
        return run ([&] (auto handler) { ws.async_write (net::buffer (bytes), handler); });
    }

    // Writes bytes on the raw connection, beneath the WebSocket framing.
    beast::error_code sendRaw (const std::vector<std::uint8_t>& bytes)
    {
        // Nothing is masked or framed here, so the caller has to supply a complete frame header
        // itself.
        return run ([&] (auto handler) { net::async_write (socket(), net::buffer (bytes), handler); });
    }

    // Closing handshake: the server answers once it has read everything sent before.
    void close()
    {
        run ([&] (auto handler) { ws.async_close (websocket::close_code::normal, handler); });
    }

    // Vanishes without a closing handshake.
    void drop()
    {
        beast::error_code ignored;
        // The overload with an error code keeps this from throwing when the connection is already
        // gone; run also calls drop after a timeout.
        socket().close (ignored);
    }

    // Reads (answering the server's pings meanwhile) for the given time; true when the server
    // ended the connection within it. The client is of no further use afterwards.
    bool closedByServerWithin (std::chrono::milliseconds time)
    {
        beast::flat_buffer buffer;
        std::optional<beast::error_code> result;
        ioc.restart();
        ws.async_read (buffer, [&result] (beast::error_code ec, std::size_t) { result = ec; });
        ioc.run_for (time);
        // No result means the time passed with the connection open, and a result without error
        // means a message arrived; neither counts as closed.
        const bool closed = result.has_value() && *result;
        // A read that is still pending refers to buffer and result on this stack frame. Closing
        // the socket cancels it, and the second run lets its handler fire before both go out of
        // scope.
        drop();
        ioc.restart();
        ioc.run_for (generousWait);
        return closed;
    }

    // Blocks until the server ends the connection; false when it is still open after the wait.
    bool waitUntilClosedByServer()
    {
        beast::flat_buffer buffer;
        const auto ec = run ([&] (auto handler) { ws.async_read (buffer, handler); });
        // run reports timed_out when nothing happened within the limit, so that code means still
        // open, while other errors mean the connection ended.
        return ec && ec != net::error::timed_out;
    }

private:
    tcp::socket& socket() { return ws.next_layer(); }

    // Turns one asynchronous operation into a blocking call with a time limit: start launches the
    // operation with the handler it is given, then the context runs until the work is done or the
    // limit has passed.
    template <typename Start>
    beast::error_code run (Start&& start)
    {
        std::optional<beast::error_code> result;
        // The context is left stopped once it runs out of work, and a stopped context returns from
        // run_for at once, so each round needs a restart first.
        ioc.restart();
        // The trailing pack lets one handler serve connects and handshakes, which pass just an
        // error code, and reads and writes, which add a byte count.
        start ([&result] (beast::error_code ec, auto&&...) { result = ec; });
        ioc.run_for (generousWait);

        if (! result.has_value())
        {
            // The unfinished operation still refers to result and to the caller's buffers. Closing
            // the socket cancels it, and the extra run delivers that cancellation while they
            // exist.
            drop();
            ioc.restart();
            ioc.run_for (generousWait);
            return net::error::timed_out;
        }

        return *result;
    }

    // Runs only inside the calls above, on the test's own thread. Between calls the client reads
    // nothing and answers no pings, which the idle timeout test relies on. It is declared before
    // ws, which is built on it and has to be destroyed first.
    net::io_context ioc;
    websocket::stream<tcp::socket> ws { ioc };
    bool connected = false;
};

// A connection that never speaks WebSocket.
void connectAndDropRaw (std::uint16_t port, const std::string& bytesBeforeDropping = {})
{
    net::io_context ioc;
    tcp::socket socket { ioc };
    // This overload throws on failure, so a server that is no longer listening fails the test here
    // instead of passing for a dropped connection.
    socket.connect ({ net::ip::make_address ("127.0.0.1"), port });

    if (! bytesBeforeDropping.empty())
        net::write (socket, net::buffer (bytesBeforeDropping));

    socket.close();
}

// Polls because the client count, unlike a delivery, comes with no notification to wait on. The
// predicate runs before the deadline check, so a condition that already holds returns at once.
template <typename Predicate>
bool waitUntil (Predicate&& predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + generousWait;

    while (! predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (2ms);
    }

    return true;
}

//==============================================================================
class AuditionBridgeServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before start, so no message can arrive while the callback is still empty. It
        // runs outside the test thread, hence the lock around received.
        bridge.onAudition = [this] (std::vector<NoteData> notes, juce::String name)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            received.emplace_back (std::move (notes), std::move (name));
            changed.notify_all();
        };

        // Port 0 asks the system for any free port, so test runs side by side do not collide.
        // start returns the port actually in use, or 0 when no server is running.
        port = bridge.start (0);
        ASSERT_NE (port, 0);
    }

    void TearDown() override
    {
        bridge.stop();
    }

    bool waitForDeliveries (size_t count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate is checked before the first sleep, so a delivery that came in before this
        // call is not missed.
        return changed.wait_for (lock, generousWait, [&] { return received.size() >= count; });
    }

    std::vector<std::pair<NoteList, juce::String>> deliveries()
    {
        // Returns a copy, so tests can look through it without holding the lock while the server
        // may add more.
        const std::lock_guard<std::mutex> lock (mutex);
        return received;
    }

    bool waitForClients (int count)
    {
        // Needs an exact match, so a count that overshoots and stays there fails as well.
        return waitUntil ([&] { return bridge.connectedClients.load() == count; });
    }

    // A fresh client's valid message comes through: the server is still serving.
    void expectStillDelivering (const juce::String& name)
    {
        // Counts from what has already arrived, so it can follow other deliveries. bridge.enabled
        // must be on, or the message is ignored and the wait below runs out.
        const auto before = deliveries().size();
        TestClient client (port);
        // A failing ASSERT leaves just this helper; the calling test goes on with its next line.
        ASSERT_TRUE (client.isConnected());
        ASSERT_FALSE (client.sendText (beatTwoMessage (name).toStdString()));
        ASSERT_TRUE (waitForDeliveries (before + 1));
        EXPECT_EQ (deliveries().back().second, name);
        client.close();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<NoteList, juce::String>> received;
    std::uint16_t port = 0;
    AuditionBridge bridge; // last, so it goes first
};

TEST_F (AuditionBridgeServerTest, CountsOpenConnectionsAndNeverDropsBelowZero)
{
    EXPECT_EQ (bridge.connectedClients.load(), 0);

    TestClient a (port), b (port);
    ASSERT_TRUE (a.isConnected() && b.isConnected());
    ASSERT_TRUE (waitForClients (2));

    // Connections that never complete a handshake neither open nor close anything.
    connectAndDropRaw (port);
    // The request lacks the blank line that ends an HTTP header, so its handshake is still
    // unfinished when the socket closes.
    connectAndDropRaw (port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");

    TestClient c (port);
    ASSERT_TRUE (c.isConnected());
    // Had the two raw connections counted as closes, the total would be 2 - 2 + 1 = 1 here instead
    // of 3.
    ASSERT_TRUE (waitForClients (3)) << "a failed handshake must not count as a close";

    a.close();
    // Leaving without a closing handshake must lower the count just as a polite close does.
    b.drop();
    c.close();
    ASSERT_TRUE (waitForClients (0));

    // Repeated at a count of 0, where a miscounted close would give -1 and the next client would
    // bring it to 0 rather than 1.
    connectAndDropRaw (port);
    TestClient d (port);
    ASSERT_TRUE (d.isConnected());
    ASSERT_TRUE (waitForClients (1));
    d.close();
    ASSERT_TRUE (waitForClients (0));
}

TEST_F (AuditionBridgeServerTest, IgnoresMessagesWhileAuditioningIsOff)
{
    ASSERT_FALSE (bridge.enabled.load());

    {
        TestClient client (port);
        ASSERT_TRUE (client.isConnected());
        ASSERT_TRUE (waitForClients (1));
        ASSERT_FALSE (client.sendText (beatTwoMessage ("while off").toStdString()));
        client.close(); // answered only after the message above was read
    }
    ASSERT_TRUE (waitForClients (0));

    bridge.enabled = true;
    expectStillDelivering ("while on");

    // Exactly one delivery: the message sent while off is discarded, not held back until
    // auditioning is switched on.
    const auto got = deliveries();
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].second, "while on");
}

TEST_F (AuditionBridgeServerTest, DeliversTheDecodedFileWithItsLabel)
{
    bridge.enabled = true;

    TestClient client (port);
    ASSERT_TRUE (client.isConnected());
    ASSERT_FALSE (client.sendText (beatTwoMessage ("Take 3").toStdString()));
    ASSERT_TRUE (waitForDeliveries (1));

    // deliveries returns a temporary, and the binding copies its first entry; a reference to that
    // entry would dangle after this line.
    const auto [notes, name] = deliveries().front();
    EXPECT_EQ (name, "Take 3");
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 64);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 2.0);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 1.0);
    EXPECT_EQ (notes[0].velocity, 100);
}

TEST_F (AuditionBridgeServerTest, MalformedMessagesAreDroppedAndTheConnectionStaysUsable)
{
    bridge.enabled = true;

    TestClient client (port);
    ASSERT_TRUE (client.isConnected());

    for (const auto& [what, text] : malformedMessages())
        ASSERT_FALSE (client.sendText (text)) << what;

    // The content is valid and only the frame type is wrong. If it were accepted, it would arrive
    // before the text message and make the delivery count below 2.
    ASSERT_FALSE (client.sendBinary (beatTwoMessage ("as binary").toStdString()));
    ASSERT_FALSE (client.sendText (beatTwoMessage ("valid").toStdString()));
    ASSERT_TRUE (waitForDeliveries (1));

    // Messages on one connection are handled in order, so everything before has been seen.
    const auto got = deliveries();
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].second, "valid");
    EXPECT_EQ (bridge.connectedClients.load(), 1);
}

TEST_F (AuditionBridgeServerTest, MessageAboveTheSizeLimitEndsOnlyItsConnection)
{
    bridge.enabled = true;

    {
        // Well below the limit but far above a frame: still delivered.
        TestClient client (port);
        ASSERT_TRUE (client.isConnected());
        const auto bigLabel = juce::String::repeatedString ("x", 1 << 20);
        ASSERT_FALSE (client.sendText (beatTwoMessage (bigLabel).toStdString()));
        ASSERT_TRUE (waitForDeliveries (1));
        EXPECT_EQ (deliveries()[0].second.length(), 1 << 20);
        client.close();
    }

    {
        TestClient client (port);
        ASSERT_TRUE (client.isConnected());
        // The limit lies between the two labels: 1 << 20 is about one million characters and
        // passes, 6 << 20 is about 6.3 million and does not.
        const auto hugeLabel = juce::String::repeatedString ("y", 6 << 20);
        client.sendText (beatTwoMessage (hugeLabel).toStdString()); // may fail part-way: the server gives up on it
        EXPECT_TRUE (client.waitUntilClosedByServer());
    }

    ASSERT_TRUE (waitForClients (0));
    expectStillDelivering ("after the huge one");
    // The big label and the final check make two, so nothing of the oversized message was
    // delivered.
    EXPECT_EQ (deliveries().size(), 2u);
}

TEST_F (AuditionBridgeServerTest, ClientVanishingMidFrameLeavesTheServerWorking)
{
    bridge.enabled = true;

    {
        TestClient client (port);
        ASSERT_TRUE (client.isConnected());
        // Waiting until the connection is counted gives the later wait for 0 its meaning;
        // otherwise it could succeed before the server had even noticed this client.
        ASSERT_TRUE (waitForClients (1));

        // A masked text frame announcing 1000 payload bytes, of which only 10 arrive.
        std::vector<std::uint8_t> partialFrame { 0x81, 0x80 | 126, 0x03, 0xe8, 0x12, 0x34, 0x56, 0x78 };
        // The header above reads: 0x81 for a final text frame, the mask bit with 126 for a 16-bit
        // length, 0x03e8 = 1000 for that length, then four mask bytes. After these ten payload
        // bytes, 990 are still owed when the socket closes.
        partialFrame.insert (partialFrame.end(), 10, 0x41);
        ASSERT_FALSE (client.sendRaw (partialFrame));
        client.drop();
    }

    ASSERT_TRUE (waitForClients (0));
    expectStillDelivering ("after the vanished client");
}

TEST_F (AuditionBridgeServerTest, ManyClientsVanishingAtOnceAreAllCounted)
{
    bridge.enabled = true;
    constexpr int numClients = 40;

    // An io_context can be neither copied nor moved, so neither can TestClient; the pointers let
    // the vector grow regardless.
    std::vector<std::unique_ptr<TestClient>> clients;

    for (int i = 0; i < numClients; ++i)
    {
        clients.push_back (std::make_unique<TestClient> (port));
        ASSERT_TRUE (clients.back()->isConnected());
    }

    ASSERT_TRUE (waitForClients (numClients));

    // Dropped back to back, so the server has many broken connections to handle at nearly the same
    // time. A single lost decrement would keep the count above 0 and let the wait below run out.
    for (auto& client : clients)
        client->drop();

    ASSERT_TRUE (waitForClients (0));
    expectStillDelivering ("after the crowd");
}

TEST_F (AuditionBridgeServerTest, RefusesConnectionsBeyondOneHundredTwentyEight)
{
    std::vector<std::unique_ptr<TestClient>> clients;

    for (int i = 0; i < 128; ++i)
    {
        clients.push_back (std::make_unique<TestClient> (port));
        ASSERT_TRUE (clients.back()->isConnected()) << i;
    }

    ASSERT_TRUE (waitForClients (128));

    // Client number 129. Only the failed connection is visible here, not the way in which the
    // server turned it away.
    TestClient refused (port);
    EXPECT_FALSE (refused.isConnected());

    clients.front()->close();
    // The slot is free only once the server has handled the close, so connecting the replacement
    // without this wait would be a race.
    ASSERT_TRUE (waitForClients (127));

    TestClient replacement (port);
    EXPECT_TRUE (replacement.isConnected());
    EXPECT_TRUE (waitForClients (128));
}

TEST_F (AuditionBridgeServerTest, StopClosesConnectionsAndCanBeRepeated)
{
    TestClient a (port), b (port);
    ASSERT_TRUE (a.isConnected() && b.isConnected());
    ASSERT_TRUE (waitForClients (2));

    // Called on another thread so that the test can put a time limit on it; both clients are still
    // connected at this point.
    auto stopped = std::async (std::launch::async, [this] { bridge.stop(); });
    ASSERT_EQ (stopped.wait_for (generousWait), std::future_status::ready);

    EXPECT_TRUE (a.waitUntilClosedByServer());
    EXPECT_TRUE (b.waitUntilClosedByServer());
    // Read without waiting, so stop itself must have brought the count to 0 before it returned.
    EXPECT_EQ (bridge.connectedClients.load(), 0);
    TestClient late (port);
    EXPECT_FALSE (late.isConnected()) << "nothing listens after stop";

    // The second of three calls, since TearDown stops the bridge once more; each has to cope with
    // a server that is already down.
    bridge.stop();

    net::io_context ioc;
    tcp::socket socket { ioc };
    beast::error_code ec;
    // A plain TCP connect, because TestClient would also report failure if something still
    // listened and merely refused the handshake.
    socket.connect ({ net::ip::make_address ("127.0.0.1"), port }, ec);
    EXPECT_TRUE (ec) << "nothing listens once stopped";
}

// Any page open in a browser may open sockets to 127.0.0.1; the browser marks them with the
// page's origin, which no local client sends.
TEST_F (AuditionBridgeServerTest, HandshakesFromWebPagesAreRefused)
{
    bridge.enabled = true;

    // Origins with a host, the literal null that browsers send for pages without a usable origin,
    // a loopback address and a file scheme are all refused: what matters is that the header is
    // there, not what it says.
    for (const std::string origin : { "https://example.com", "null", "http://127.0.0.1:9878", "file://" })
    {
        TestClient fromPage (port, origin);
        EXPECT_FALSE (fromPage.isConnected()) << origin;
    }

    // The answer is a plain refusal, not a WebSocket upgrade.
    {
        net::io_context ioc;
        tcp::socket socket { ioc };
        socket.connect ({ net::ip::make_address ("127.0.0.1"), port });
        // Built by hand because TestClient tells only whether it connected, while this needs the
        // status code. The other headers form a complete upgrade request, which leaves the origin
        // as the reason for refusing it.
        beast::http::request<beast::http::empty_body> request { beast::http::verb::get, "/", 11 };
        request.set (beast::http::field::host, "127.0.0.1");
        request.set (beast::http::field::upgrade, "websocket");
        request.set (beast::http::field::connection, "Upgrade");
        request.set (beast::http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
        request.set (beast::http::field::sec_websocket_version, "13");
        request.set (beast::http::field::origin, "https://example.com");
        beast::http::write (socket, request);

        beast::flat_buffer buffer;
        beast::http::response<beast::http::string_body> response;
        beast::error_code ec;
        beast::http::read (socket, buffer, response, ec);
        // The read has to succeed: the server must send a whole response before it ends the
        // connection.
        ASSERT_FALSE (ec) << ec.message();
        EXPECT_EQ (beast::http::status::forbidden, response.result());
    }

    // Refused handshakes never enter the count, so it can be read directly without waiting for it
    // to settle.
    EXPECT_EQ (0, bridge.connectedClients.load());
    EXPECT_TRUE (deliveries().empty());

    // Local clients connect as before.
    expectStillDelivering ("local");
    EXPECT_TRUE (waitForClients (0));
}

// A client that stops answering (a crashed program, a cable pulled) would otherwise hold its
// connection slot until the server stops.
TEST (AuditionServer, ClientThatStopsAnsweringIsDroppedAndFreesItsSlot)
{
    std::mutex mutex;
    std::condition_variable changed;
    int opened = 0, closed = 0;
    const auto count = [&mutex, &changed] (int& counter)
    {
        // The capture stores the address of the counter passed in, so the callback stays valid
        // after this lambda has returned. The counters, mutex and condition variable are declared
        // before the server and therefore outlive it.
        return [&mutex, &changed, c = &counter]
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ++*c;
            changed.notify_all();
        };
    };
    const auto waitFor = [&] (const int& counter, int value)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // These counters only ever grow, so reaching the value or passing it is enough, unlike the
        // bridge's count of open connections.
        return changed.wait_for (lock, generousWait, [&] { return counter >= value; });
    };

    AuditionServer::Options options;
    // With a single slot, a new client getting in proves that the silent one gave up its place.
    // The short idle timeout keeps the drop well inside the 10 s wait.
    options.maxConnections = 1;
    options.idleTimeout = 1s;
    // The third callback stays empty because this test sends no messages.
    AuditionServer server (options, { count (opened), count (closed), {} });
    const auto serverPort = server.start();
    ASSERT_NE (serverPort, 0);

    // Connected, then silent: it reads nothing, so the server's pings go unanswered.
    TestClient silent (serverPort);
    ASSERT_TRUE (silent.isConnected());
    ASSERT_TRUE (waitFor (opened, 1));
    {
        TestClient waiting (serverPort);
        EXPECT_FALSE (waiting.isConnected()) << "the only slot is taken";
    }

    ASSERT_TRUE (waitFor (closed, 1)) << "the silent client is dropped";

    // The slot is free again, and a client that answers the pings keeps its connection through
    // several idle periods.
    TestClient answering (serverPort);
    ASSERT_TRUE (answering.isConnected());
    ASSERT_TRUE (waitFor (opened, 2));
    // When the server behaves, this blocks for the full 3 s, and the read running meanwhile is
    // what answers the pings.
    EXPECT_FALSE (answering.closedByServerWithin (3 * options.idleTimeout));

    server.stop();
}

TEST (AuditionBridge, SecondBridgeOnATakenPortRunsWithoutAServer)
{
    AuditionBridge first;
    const auto firstPort = first.start (0);
    ASSERT_NE (firstPort, 0);

    AuditionBridge second;
    // A port in use gives 0 instead of an exception, and the stop that follows must cope with a
    // bridge that never had a server.
    EXPECT_EQ (second.start (firstPort), 0);
    second.stop();

    // The failed attempt must leave the bridge that owns the port serving as before.
    TestClient client (firstPort);
    EXPECT_TRUE (client.isConnected());
}

TEST (AuditionBridge, DestroyingARunningBridgeClosesItsConnections)
{
    // Lives outside the block so that it can still watch the connection after the bridge's
    // destructor has run; nothing here calls stop. emplace builds it in place, since it cannot be
    // moved.
    std::optional<TestClient> client;

    {
        AuditionBridge bridge;
        const auto port = bridge.start (0);
        ASSERT_NE (port, 0);
        client.emplace (port);
        ASSERT_TRUE (client->isConnected());
        ASSERT_TRUE (waitUntil ([&] { return bridge.connectedClients.load() == 1; }));
    }

    EXPECT_TRUE (client->waitUntilClosedByServer());
}

//==============================================================================
// Decoding, driven directly.

struct ExpectedNote
{
    int noteNumber;
    double startBeat;
    double lengthBeats;
};

struct DecodeCase
{
    // Also the source of the test's name, so it has to stay unique among the cases once
    // punctuation is removed.
    const char* what;
    std::vector<MidiEvent> events;
    int ticksPerQuarter;
    bool frameBased;
    // Compared by index, so the notes are listed in order of their start, even when the events
    // come from several tracks.
    std::vector<ExpectedNote> expected;
};

class MidiFileDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P (MidiFileDecoding, GivesNotesInBeats)
{
    const auto& c = GetParam();
    const auto bytes = midiFileBytes (c.events, c.ticksPerQuarter, c.frameBased);
    const auto notes = notesFromMidiFileBytes (bytes.getData(), bytes.getSize());

    // Has to stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ (notes.size(), c.expected.size());

    for (size_t i = 0; i < notes.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (notes[i].noteNumber, c.expected[i].noteNumber);
        EXPECT_NEAR (notes[i].startBeat, c.expected[i].startBeat, 1e-12);
        EXPECT_NEAR (notes[i].lengthBeats, c.expected[i].lengthBeats, 1e-12);
        // The case files carry velocities of 7 and 90 as well as 100, and the decoded notes have
        // 100 for each of them.
        EXPECT_EQ (notes[i].velocity, 100) << "the file's velocity is not taken over";
        EXPECT_EQ (notes[i].releaseVelocity, NoteData{}.releaseVelocity);
        EXPECT_TRUE (notes[i].pitchPoints.empty());
    }
}

// Beats are ticks divided by ticks per quarter note: 960 / 480 = 2 for the start, (1440 - 960) /
// 480 = 1 for the length. A two-tick note lasts 2 / 480, about 0.004 beats, and is stretched to
// 0.25, while 5 / 480, about 0.0104, is kept as it is. In the repeated-note row the second note-on
// ends the first note at beat 1, the off at 960 ends the second at beat 2, and the off at 1440
// finds nothing left to end.
INSTANTIATE_TEST_SUITE_P (
    Cases, MidiFileDecoding,
    ::testing::Values (
        DecodeCase { "note from tick 960 to 1440", { on (960, 60), off (1440, 60) }, 480, false,
                     { { 60, 2.0, 1.0 } } },
        DecodeCase { "two-tick note becomes a quarter beat", { on (480, 60), off (482, 60) }, 480, false,
                     { { 60, 1.0, 0.25 } } },
        DecodeCase { "note just long enough is kept", { on (0, 60), off (5, 60) }, 480, false,
                     { { 60, 0.0, 5.0 / 480.0 } } },
        DecodeCase { "frame-based file counts 960 ticks a beat", { on (960, 61), off (2880, 61) }, 0, true,
                     { { 61, 1.0, 2.0 } } },
        DecodeCase { "tempo changes do not move notes",
                     { tempo (0, 60), on (480, 62), tempo (720, 200), off (960, 62) }, 480, false,
                     { { 62, 1.0, 1.0 } } },
        DecodeCase { "velocities are not taken over", { on (0, 60, 7), off (96, 60) }, 96, false,
                     { { 60, 0.0, 1.0 } } },
        DecodeCase { "note-on of velocity 0 ends a note", { on (0, 60, 90), on (240, 60, 0) }, 240, false,
                     { { 60, 0.0, 1.0 } } },
        DecodeCase { "repeated note ends the sounding one",
                     { on (0, 60), on (480, 60), off (960, 60), off (1440, 60) }, 480, false,
                     { { 60, 0.0, 1.0 }, { 60, 1.0, 1.0 } } },
        DecodeCase { "overlapping pitches keep their own ends",
                     { on (0, 60), on (240, 64), off (480, 64), off (960, 60) }, 480, false,
                     { { 60, 0.0, 2.0 }, { 64, 0.5, 0.5 } } },
        DecodeCase { "channels do not end each other's notes",
                     { on (0, 60, 100, 2), on (240, 60, 100, 3), off (480, 60, 2), off (960, 60, 3) }, 480, false,
                     { { 60, 0.0, 1.0 }, { 60, 0.5, 1.5 } } },
        DecodeCase { "tracks are merged in time order",
                     { on (960, 62, 100, 1, 0), off (1440, 62, 1, 0), on (0, 60, 100, 1, 1), off (480, 60, 1, 1) },
                     480, false, { { 60, 0.0, 1.0 }, { 62, 2.0, 1.0 } } },
        DecodeCase { "a note-off in another track ends a note",
                     { on (0, 60, 100, 1, 0), off (720, 60, 1, 1) }, 480, false, { { 60, 0.0, 1.5 } } },
        DecodeCase { "unended and unstarted notes give nothing", { off (0, 50), on (480, 60) }, 480, false, {} }),
    [] (const ::testing::TestParamInfo<DecodeCase>& testInfo)
    {
        // GoogleTest accepts only letters, digits and underscores in a name, so other characters
        // are dropped and spaces replaced: "note-on of velocity 0 ends a note" becomes
        // noteon_of_velocity_0_ends_a_note.
        return juce::String (testInfo.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
                   .replaceCharacter (' ', '_').toStdString();
    });

TEST (AuditionDecoding, ValidMessageGivesNotesAndLabel)
{
    const auto data = base64Of (midiFileBytes ({ on (0, 60), off (480, 60), on (480, 67), off (720, 67) }));

    const auto named = decodeAuditionMessage (auditionMessage (data, "Lead"));
    ASSERT_TRUE (named.has_value());
    EXPECT_EQ (named->name, "Lead");
    ASSERT_EQ (named->notes.size(), 2u);
    EXPECT_EQ (named->notes[1].noteNumber, 67);
    EXPECT_DOUBLE_EQ (named->notes[1].startBeat, 1.0);
    EXPECT_DOUBLE_EQ (named->notes[1].lengthBeats, 0.5);

    // A missing name is no defect: the notes still come through, with an empty label.
    const auto unnamed = decodeAuditionMessage (auditionMessage (data, juce::var()));
    ASSERT_TRUE (unnamed.has_value());
    EXPECT_TRUE (unnamed->name.isEmpty());

    // A depth check that counted brackets without regard to quotes would see 1000 levels here and
    // reject a valid message.
    const auto bracketsInLabel = decodeAuditionMessage (auditionMessage (data, juce::String::repeatedString ("[{", 500)));
    ASSERT_TRUE (bracketsInLabel.has_value()) << "brackets inside strings are not nesting";
}

TEST (AuditionDecoding, MalformedMessagesGiveNothing)
{
    // The same list goes through the socket test; here no server is involved, so a failure points
    // at the decoder itself.
    for (const auto& [what, text] : malformedMessages())
        EXPECT_FALSE (decodeAuditionMessage (juce::String::fromUTF8 (text.data(), (int) text.size())).has_value())
            << what;
}

TEST (AuditionDecoding, DamagedFilesGiveNothingOrTheIntactTracks)
{
    // Each track holds one note, 60 in the first and 62 in the second, so a result shows which
    // tracks were read.
    const auto whole = midiFileBytes ({ on (0, 60, 100, 1, 0), off (480, 60, 1, 0),
                                        on (480, 62, 100, 1, 1), off (960, 62, 1, 1) });
    const auto full = notesFromMidiFileBytes (whole.getData(), whole.getSize());
    ASSERT_EQ (full.size(), 2u);

    // Tries each length short of the whole file. The second track is stored last and is therefore
    // incomplete in each cut, so at most the note 60 of the first track can survive.
    for (size_t length = 0; length < whole.getSize(); ++length)
    {
        SCOPED_TRACE (length);
        const auto notes = notesFromMidiFileBytes (whole.getData(), length);
        ASSERT_LE (notes.size(), 1u);

        if (! notes.empty())
        {
            EXPECT_EQ (notes[0].noteNumber, 60);
            EXPECT_DOUBLE_EQ (notes[0].startBeat, 0.0);
        }
    }

    // A null pointer with size 0 counts as an empty file and must give an empty list.
    EXPECT_TRUE (notesFromMidiFileBytes (nullptr, 0).empty());
}

TEST (AuditionDecoding, RandomBytesNeverYieldBrokenNotes)
{
    // The fixed seed repeats the same inputs on each run with a given standard library, so a
    // failing round can be reproduced.
    std::mt19937 rng (20240611);
    std::uniform_int_distribution<int> byte (0, 255);
    std::uniform_int_distribution<int> size (0, 300);

    const auto wellFormed = midiFileBytes ({});
    // Four bytes of chunk name, four of length and six of data: format, track count and time
    // division. The header comes from a file with one track, matching the single chunk appended
    // after it.
    constexpr size_t headerChunkSize = 14;

    for (int round = 0; round < 3000; ++round)
    {
        std::vector<std::uint8_t> body ((size_t) size (rng));

        for (auto& b : body)
            b = (std::uint8_t) byte (rng);

        // Half the inputs are a real header and a track chunk of random events, so the
        // reader gets as far as the events; the rest are random from the first byte.
        juce::MemoryBlock bytes;

        if (round % 2 == 0)
        {
            const auto n = (std::uint32_t) body.size();
            // MIDI files store lengths with the high byte first, so a body of 300 bytes, 0x012c,
            // is written as 0, 0, 1, 0x2c. The length matches the body exactly, so the chunk
            // itself is well formed and only its events are random.
            const std::uint8_t chunk[] = { 'M', 'T', 'r', 'k', (std::uint8_t) (n >> 24), (std::uint8_t) (n >> 16),
                                           (std::uint8_t) (n >> 8), (std::uint8_t) n };
            bytes.append (wellFormed.getData(), headerChunkSize);
            bytes.append (chunk, sizeof (chunk));
        }

        bytes.append (body.data(), body.size());

        // Getting no notes is a fine result for any round; what counts is that a note which does
        // come out has finite times, a usable length and a valid pitch.
        for (const auto& note : notesFromMidiFileBytes (bytes.getData(), bytes.getSize()))
        {
            ASSERT_TRUE (std::isfinite (note.startBeat) && note.startBeat >= 0.0);
            ASSERT_TRUE (std::isfinite (note.lengthBeats) && note.lengthBeats >= 0.01);
            ASSERT_TRUE (note.noteNumber >= 0 && note.noteNumber < 128);
        }
    }
}
} // namespace
