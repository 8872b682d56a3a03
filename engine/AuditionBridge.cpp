/*
 * Connects the WebSocket server's callbacks to this object: opens and closes adjust an atomic
 * count, and text passes through the decoder to onAudition. Messages that fail to decode are
 * dropped silently. The callbacks capture a plain this, so the destructor stops the server before
 * any member goes.
 */
#include "engine/AuditionBridge.h"

#include "engine/AuditionDecoding.h"
#include "engine/AuditionServer.h"

#include <climits>

AuditionBridge::AuditionBridge() = default;

AuditionBridge::~AuditionBridge()
{
    stop();
    onAudition = nullptr;
}

std::uint16_t AuditionBridge::start (std::uint16_t port)
{
    if (server != nullptr)
        return serverPort;

    AuditionServer::Options options;
    options.address = "127.0.0.1"; // unauthenticated, so never reachable from the network
    options.port = port;

    AuditionServer::Callbacks callbacks;
    callbacks.onOpen = [this] { connectionOpened(); };
    callbacks.onClose = [this] { connectionClosed(); };
    callbacks.onText = [this] (const std::string& text) { handleTextMessage (text); };

    auto newServer = std::make_unique<AuditionServer> (std::move (options), std::move (callbacks));

    const auto bound = newServer->start();

    // newServer dies on this return and server stays null, so a later start can try again.
    if (bound == 0)
        return 0;

    server = std::move (newServer);
    serverPort = bound;
    return serverPort;
}

void AuditionBridge::stop()
{
    if (server == nullptr)
        return;

    // Destroying the server closes its connections and joins its thread.
    server.reset();
    serverPort = 0;
    // Connections cut off by the stop report no close, so the count is cleared by hand.
    connectedClients = 0;
}

void AuditionBridge::connectionOpened() noexcept
{
    ++connectedClients;
}

void AuditionBridge::connectionClosed() noexcept
{
    auto current = connectedClients.load();

    // A failed exchange reloads current, so the floor is worked out afresh: 1 becomes 0, and 0
    // stays 0.
    while (! connectedClients.compare_exchange_weak (current, current > 0 ? current - 1 : 0))
    {
    }
}

void AuditionBridge::handleTextMessage (const std::string& text)
{
    if (! enabled.load() || text.size() > (std::size_t) INT_MAX)
        return;

    auto update = decodeAuditionMessage (juce::String::fromUTF8 (text.data(), (int) text.size()));

    if (! update.has_value())
        return;

    if (onAudition)
        onAudition (std::move (update->notes), std::move (update->name));
}
