#include "engine/AuditionServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

// Asio's and Beast's defaulted enable_if pointers trip this warning wherever their templates
// are instantiated.
#if defined (__GNUC__)
 #pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#endif

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

class AuditionServer::Impl
{
public:
    Impl (Options o, Callbacks c) : options (std::move (o)), callbacks (std::move (c)) {}

    bool start();
    void stop();

    std::atomic<std::uint16_t> boundPort { 0 };

private:
    class Session;

    void doAccept();
    void onAccept (beast::error_code ec, tcp::socket socket);
    void retryAcceptLater();
    std::size_t liveSessionCount();
    void runLoop();

    // Callbacks are the owner's code; a throw there must not take the server down with it.
    template <typename Fn, typename... Args>
    static void notify (const Fn& fn, Args&&... args) noexcept
    {
        try
        {
            if (fn)
                fn (std::forward<Args> (args)...);
        }
        catch (...) {}
    }

    const Options options;
    const Callbacks callbacks;

    // Declared before everything bound to it, so it is destroyed last: its destructor
    // releases the handlers still holding sessions after the I/O thread has gone.
    net::io_context ioc { 1 };
    tcp::acceptor acceptor { ioc };
    net::steady_timer retryTimer { ioc };
    std::vector<std::weak_ptr<Session>> sessions; // touched on the I/O thread only
    std::thread ioThread;
    bool started = false;
};

//==============================================================================
class AuditionServer::Impl::Session : public std::enable_shared_from_this<Session>
{
public:
    Session (tcp::socket&& socket, Impl& o) : ws (std::move (socket)), owner (o) {}

    void run()
    {
        // The upgrade request is read here rather than by the WebSocket layer, so that its
        // headers can be looked at before the connection is accepted.
        beast::get_lowest_layer (ws).expires_after (owner.options.handshakeTimeout);
        http::async_read (beast::get_lowest_layer (ws), requestBuffer, requestParser,
                          beast::bind_front_handler (&Session::onRequest, shared_from_this()));
    }

    // Cuts the connection without a closing handshake; used when the server stops.
    void abort() noexcept
    {
        beast::error_code ignored;
        auto& socket = beast::get_lowest_layer (ws).socket();
        socket.shutdown (tcp::socket::shutdown_both, ignored);
        socket.close (ignored);
    }

private:
    void onRequest (beast::error_code ec, std::size_t)
    {
        if (ec)
            return;

        auto request = requestParser.release();

        // Browsers put the page's origin on every WebSocket request they make; local clients
        // send none.
        if (request.find (http::field::origin) != request.end())
        {
            refuse (request.version());
            return;
        }

        // The WebSocket layer runs its own timers, so the TCP stream's are switched off.
        beast::get_lowest_layer (ws).expires_never();

        websocket::stream_base::timeout timeouts {};
        timeouts.handshake_timeout = owner.options.handshakeTimeout;
        timeouts.idle_timeout = owner.options.idleTimeout;
        timeouts.keep_alive_pings = true;
        ws.set_option (timeouts);
        ws.read_message_max (owner.options.maxMessageBytes);

        ws.async_accept (request, beast::bind_front_handler (&Session::onHandshake, shared_from_this()));
    }

    void refuse (unsigned httpVersion)
    {
        refusal = { http::status::forbidden, httpVersion };
        refusal.set (http::field::content_type, "text/plain");
        refusal.body() = "Forbidden";
        refusal.keep_alive (false);
        refusal.prepare_payload();

        // Still under the handshake's time limit.
        http::async_write (beast::get_lowest_layer (ws), refusal,
                           [self = shared_from_this()] (beast::error_code, std::size_t) { self->abort(); });
    }

    void onHandshake (beast::error_code ec)
    {
        if (ec)
            return;

        opened = true;
        notify (owner.callbacks.onOpen);
        doRead();
    }

    void doRead()
    {
        ws.async_read (buffer, beast::bind_front_handler (&Session::onRead, shared_from_this()));
    }

    void onRead (beast::error_code ec, std::size_t)
    {
        // Any failure ends the connection: a close from the client, a dropped socket, a
        // message above the size limit or a protocol violation.
        if (ec)
        {
            finish();
            return;
        }

        if (ws.got_text())
            notify (owner.callbacks.onText, beast::buffers_to_string (buffer.data()));

        buffer.consume (buffer.size());
        doRead();
    }

    void finish()
    {
        if (std::exchange (opened, false))
            notify (owner.callbacks.onClose);
    }

    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer requestBuffer;
    http::request_parser<http::empty_body> requestParser;
    http::response<http::string_body> refusal;
    beast::flat_buffer buffer;
    Impl& owner;
    bool opened = false;
};

//==============================================================================
bool AuditionServer::Impl::start()
{
    if (started)
        return ioThread.joinable();

    started = true;

    try
    {
        const tcp::endpoint endpoint { net::ip::make_address (options.address), options.port };
        acceptor.open (endpoint.protocol());
        acceptor.set_option (net::socket_base::reuse_address (true));
        acceptor.bind (endpoint);
        acceptor.listen (options.backlog);
        boundPort = acceptor.local_endpoint().port();

        doAccept();
        ioThread = std::thread ([this] { runLoop(); });
        return true;
    }
    catch (const std::exception&)
    {
        beast::error_code ignored;
        acceptor.close (ignored);
        boundPort = 0;
        return false;
    }
}

void AuditionServer::Impl::stop()
{
    if (! ioThread.joinable())
        return;

    net::post (ioc, [this]
    {
        beast::error_code ignored;
        acceptor.close (ignored);
        retryTimer.cancel();

        for (auto& weak : sessions)
            if (auto session = weak.lock())
                session->abort();

        sessions.clear();
        ioc.stop();
    });

    ioThread.join();
    boundPort = 0;
}

void AuditionServer::Impl::runLoop()
{
    for (;;)
    {
        try
        {
            ioc.run();
            return;
        }
        catch (...)
        {
            // A handler threw; carry on serving the other connections.
        }
    }
}

void AuditionServer::Impl::doAccept()
{
    acceptor.async_accept (ioc, [this] (beast::error_code ec, tcp::socket socket)
    {
        onAccept (ec, std::move (socket));
    });
}

void AuditionServer::Impl::onAccept (beast::error_code ec, tcp::socket socket)
{
    if (ec == net::error::operation_aborted || ! acceptor.is_open())
        return;

    if (ec)
    {
        // Out of descriptors and the like: try again shortly rather than spin.
        retryAcceptLater();
        return;
    }

    if (liveSessionCount() < (std::size_t) options.maxConnections)
    {
        auto session = std::make_shared<Session> (std::move (socket), *this);
        sessions.push_back (session);
        session->run();
    }
    // else: the socket closes as it goes out of scope.

    doAccept();
}

void AuditionServer::Impl::retryAcceptLater()
{
    retryTimer.expires_after (std::chrono::milliseconds (100));
    retryTimer.async_wait ([this] (beast::error_code ec)
    {
        if (! ec && acceptor.is_open())
            doAccept();
    });
}

std::size_t AuditionServer::Impl::liveSessionCount()
{
    sessions.erase (std::remove_if (sessions.begin(), sessions.end(),
                                    [] (const std::weak_ptr<Session>& w) { return w.expired(); }),
                    sessions.end());
    return sessions.size();
}

//==============================================================================
AuditionServer::AuditionServer (Options options, Callbacks callbacks)
    : impl (std::make_unique<Impl> (std::move (options), std::move (callbacks)))
{
}

AuditionServer::~AuditionServer()
{
    stop();
}

std::uint16_t AuditionServer::start()
{
    return impl->start() ? impl->boundPort.load() : std::uint16_t { 0 };
}

void AuditionServer::stop()
{
    impl->stop();
}
