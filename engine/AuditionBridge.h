#pragma once

#include "engine/NoteData.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AuditionServer;

// Lets a local client audition a MIDI file: a WebSocket server on the loopback interface
// takes "AUDITION_UPDATE" messages, decodes the file they carry into notes and hands them,
// with their label, to onAudition. Connections are counted whether or not auditioning is on;
// messages are handled only while it is.
//
// start and stop belong to the owner's thread; onAudition and the counting run on the
// server's I/O thread.
class AuditionBridge
{
public:
    static constexpr std::uint16_t defaultPort = 9878;

    AuditionBridge();
    ~AuditionBridge();

    AuditionBridge (const AuditionBridge&) = delete;
    AuditionBridge& operator= (const AuditionBridge&) = delete;

    // Starts listening on 127.0.0.1:port (0 picks a free port). Gives the port of the server
    // running afterwards, including one started before; 0, with no server and nothing thrown,
    // when the port cannot be bound.
    std::uint16_t start (std::uint16_t port = defaultPort);

    // Closes every connection, stops the server and joins its thread; afterwards no callback
    // runs. Safe to call repeatedly. Not to be called from inside onAudition.
    void stop();

    // Receives decoded notes and their label, on the server's thread. Set it before start
    // and clear it only once stop has returned.
    std::function<void (std::vector<NoteData>, juce::String)> onAudition;

    std::atomic<int> connectedClients { 0 };
    std::atomic<bool> enabled { false };

private:
    void connectionOpened() noexcept;
    void connectionClosed() noexcept;
    void handleTextMessage (const std::string& text);

    std::unique_ptr<AuditionServer> server;
    std::uint16_t serverPort = 0; // the port the server is bound to; 0 without a server
};
