#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A small WebSocket server on its own I/O thread that hands complete text messages to a
// callback and reports connections opening and closing. It never answers.
//
// Only local programs may connect: a handshake carrying an Origin header comes from a web page
// (any page open in a browser on the machine could otherwise reach the server) and is refused
// with 403. A client that stops answering the server's pings is dropped after the idle
// timeout, so a dead connection does not hold one of the connection slots for ever.
//
// The callbacks run on the I/O thread, one at a time. start and stop are called from one
// thread (the owner's); stop must not be called from inside a callback.
class AuditionServer
{
public:
    struct Options
    {
        std::string address = "127.0.0.1";
        std::uint16_t port = 0;               // 0 picks a free port
        int backlog = 5;
        int maxConnections = 128;
        std::chrono::milliseconds handshakeTimeout { 3000 };
        std::chrono::milliseconds idleTimeout { 30000 }; // pinged after half of it in silence
        std::size_t maxMessageBytes = 4u * 1024u * 1024u;
    };

    struct Callbacks
    {
        std::function<void()> onOpen;                          // handshake completed
        std::function<void()> onClose;                         // once for every opened connection
        std::function<void (const std::string&)> onText;       // one whole text message
    };

    AuditionServer (Options options, Callbacks callbacks);
    ~AuditionServer();

    AuditionServer (const AuditionServer&) = delete;
    AuditionServer& operator= (const AuditionServer&) = delete;

    // Binds (with address reuse), listens and starts the I/O thread. Gives the port bound (the
    // free one picked when 0 was asked for), or 0, with nothing running, when the address cannot
    // be bound or listened on. Only the first call counts.
    std::uint16_t start();

    // Closes the listener and every connection and joins the I/O thread. Connections cut off
    // here get no close callback. Safe to call more than once.
    void stop();

private:
    class Impl;
    std::unique_ptr<Impl> impl;
};
