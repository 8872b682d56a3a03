/*
 * Accepts connections on a background thread that the constructor starts and the destructor joins.
 * Each connection is read as one request, recorded, answered unless the server stops first, and
 * closed. The test's thread and the server's share the recorded requests, a count of finished
 * connections and two flags, all guarded by one mutex; a condition variable announces their
 * changes to the waiting methods. Socket waits are cut into steps of 50 ms, so the thread soon
 * notices a stop or the end of its lifetime.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A tiny HTTP/1.1 server for tests, on 127.0.0.1 and a free port. It serves one connection at a
// time, records each request and answers every one with the same canned response. It stops by
// itself after maxRequests requests or after its lifetime, whichever comes first, and at the
// latest when destroyed.
class LocalHttpServer
{
public:
    struct Request
    {
        juce::String method;
        juce::String path;
        juce::StringPairArray headers; // names as sent; look up case-insensitively
        juce::String body;
    };

    struct Response
    {
        int status = 200;
        juce::String body;
        // Keep the connection open without answering until releaseAnswers() or the server stops.
        bool holdUntilReleased = false;
    };

    // The lifetime counts from construction, not from the first request. If the listener can't be
    // opened, no thread starts and the port stays 0, which isListening() reports.
    explicit LocalHttpServer (Response responseToSend, int maxRequestsToServe = 4, int lifetimeMs = 30000)
        : response (std::move (responseToSend)), maxRequests (maxRequestsToServe),
          deadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (lifetimeMs))
    {
        // Port 0 lets the system choose a free port, which getBoundPort() then tells.
        if (listener.createListener (0, "127.0.0.1"))
        {
            port = listener.getBoundPort();
            thread = std::thread ([this] { serve(); });
        }
    }

    ~LocalHttpServer()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }

        // Wakes a held answer, which would otherwise wait until the deadline and keep the join
        // waiting with it.
        changed.notify_all();

        if (thread.joinable())
            thread.join();

        // Closed only after the join, because the thread uses the listener until it ends.
        listener.close();
    }

    // The port is set before the thread starts and not changed afterwards, so these three read it
    // without the lock.
    bool isListening() const { return port > 0; }
    int getPort() const { return port; }
    juce::String getBaseUrl() const { return "http://127.0.0.1:" + juce::String (port); }

    std::vector<Request> getRequests() const
    {
        // Returns a copy made under the lock, as the thread may add a request at any moment.
        const std::lock_guard<std::mutex> guard (lock);
        return requests;
    }

    // Waits (bounded) until at least count requests have arrived.
    bool waitForRequests (size_t count, int timeoutMs = 20000) const
    {
        std::unique_lock<std::mutex> guard (lock);
        // Gives the condition's value at the end of the wait: false if the time ran out with fewer
        // requests.
        return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs),
                                 [&] { return requests.size() >= count; });
    }

    // Waits (bounded) until the server has answered count requests (or closed their connections).
    bool waitForAnswers (size_t count, int timeoutMs = 20000) const
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs),
                                 [&] { return answered >= count; });
    }

    // The flag stays set, so requests that arrive later are answered without being held.
    void releaseAnswers()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            released = true;
        }

        changed.notify_all();
    }

    // A port on 127.0.0.1 on which nothing listens, so that connecting to it is refused.
    static int findClosedPort()
    {
        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        const auto closedPort = probe.getBoundPort();
        probe.close();
        return closedPort;
    }

private:
    // Takes the lock itself, so it must not be called with the lock held: the mutex is not
    // recursive.
    bool shouldStop() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return stopping || std::chrono::steady_clock::now() > deadline;
    }

    void serve()
    {
        // Only an accepted connection counts towards maxRequests, not an idle wait. One that
        // closes without a complete request counts too.
        for (int served = 0; served < maxRequests && ! shouldStop();)
        {
            if (listener.waitUntilReady (true, 50) != 1)
                continue;

            std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

            if (connection == nullptr)
                continue;

            ++served;
            handle (*connection);
        }
    }

    // The request is recorded before the answer is held, so a test can wait for its arrival and
    // only then release it. The answered count goes up after the connection closes, even if
    // reading failed, so it can exceed the number of recorded requests.
    void handle (juce::StreamingSocket& connection)
    {
        Request request;

        if (readRequest (connection, request))
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                requests.push_back (request);
            }

            changed.notify_all();

            if (waitForRelease())
                writeResponse (connection);
        }

        connection.close();

        {
            const std::lock_guard<std::mutex> guard (lock);
            ++answered;
        }

        changed.notify_all();
    }

    // True means the answer may be written. At the deadline or on a stop it is false, and the
    // connection closes without an answer.
    bool waitForRelease()
    {
        if (! response.holdUntilReleased)
            return true;

        std::unique_lock<std::mutex> guard (lock);
        changed.wait_until (guard, deadline, [this] { return released || stopping; });
        return released && ! stopping;
    }

    bool readRequest (juce::StreamingSocket& connection, Request& request)
    {
        juce::MemoryBlock received;
        int headerEnd = -1;

        // The blank line that ends the head may be split between two reads, so all the bytes so
        // far are searched after each one.
        while (headerEnd < 0)
        {
            if (! readSome (connection, received))
                return false;

            headerEnd = juce::String::fromUTF8 ((const char*) received.getData(), (int) received.getSize())
                            .indexOf ("\r\n\r\n");
        }

        const auto head = juce::String::fromUTF8 ((const char*) received.getData(), headerEnd);
        auto lines = juce::StringArray::fromLines (head);
        auto requestLine = juce::StringArray::fromTokens (lines[0], " ", "");

        request.method = requestLine[0];
        request.path = requestLine[1];

        for (int i = 1; i < lines.size(); ++i)
        {
            // Splits at the first colon only: "Host: localhost:80" gives the value "localhost:80".
            // A line without a name before the colon is skipped.
            const auto colon = lines[i].indexOfChar (':');

            if (colon > 0)
                request.headers.set (lines[i].substring (0, colon).trim(), lines[i].substring (colon + 1).trim());
        }

        // The 4 skips the blank line's own characters. With a head of 100 bytes and a
        // Content-Length of 20, reading goes on until 124 bytes are there; a missing length counts
        // as 0.
        const auto bodyStart = (size_t) headerEnd + 4;
        const auto contentLength = (size_t) juce::jmax (0, request.headers.getValue ("Content-Length", "0").getIntValue());

        while (received.getSize() < bodyStart + contentLength)
            if (! readSome (connection, received))
                return false;

        request.body = juce::String::fromUTF8 ((const char*) received.getData() + bodyStart, (int) contentLength);
        return true;
    }

    // Appends what one read delivers, at most 4096 bytes. It returns false on an error, on a stop
    // or when the client has closed the connection.
    bool readSome (juce::StreamingSocket& connection, juce::MemoryBlock& received)
    {
        while (! shouldStop())
        {
            const auto ready = connection.waitUntilReady (true, 50);

            if (ready < 0)
                return false;

            if (ready == 0)
                continue;

            char buffer[4096];
            const auto got = connection.read (buffer, (int) sizeof (buffer), false);

            // A socket that is ready but yields no bytes has been closed by the other side.
            if (got <= 0)
                return false;

            received.append (buffer, (size_t) got);
            return true;
        }

        return false;
    }

    void writeResponse (juce::StreamingSocket& connection)
    {
        // Content-Length counts UTF-8 bytes, not characters: a body holding just "é" has length 2.
        const auto bodyBytes = response.body.toStdString();
        const auto text = "HTTP/1.1 " + juce::String (response.status) + " Canned\r\n"
                        + "Content-Type: application/json\r\n"
                        + "Content-Length: " + juce::String ((int) bodyBytes.size()) + "\r\n"
                        + "Connection: close\r\n\r\n"
                        + response.body;

        connection.write (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    }

    // These three are constant after construction, so the server's thread reads them without the
    // lock.
    const Response response;
    const int maxRequests;
    const std::chrono::steady_clock::time_point deadline;

    juce::StreamingSocket listener;
    int port = 0;

    // Guards the four members after the condition variable. Both are mutable so that the const
    // methods can lock and wait.
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<Request> requests;
    size_t answered = 0;
    bool released = false;
    bool stopping = false;

    std::thread thread;
};
