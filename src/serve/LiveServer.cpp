#include "serve/LiveServer.h"

#include <httplib.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "serve/LiveAccess.h"
#include "serve/LivePages.h"
#include "serve/LiveSnapshot.h"

namespace norvalo {

namespace {

// Threads for everything but the event streams: pages, the JSON and idle kept-alive connections.
constexpr size_t kRequestThreads = 8;

// Nothing from another site, and only what each kind of page needs.
constexpr const char* kOverlayPolicy =
    "default-src 'none'; style-src 'self'; script-src 'self'; connect-src 'self'; img-src 'self' data:; "
    "base-uri 'none'; form-action 'none'";
// The results page carries its script and style sheet inside it.
constexpr const char* kResultsPolicy =
    "default-src 'none'; style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline'; connect-src 'self'; "
    "img-src 'self' data:; base-uri 'none'; form-action 'none'";

void SetCommonHeaders(httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
}

void Answer(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text, "text/plain; charset=utf-8");
}

std::string EventText(const CLiveSnapshot& snapshot) {
    return "id: " + snapshot.runId + ":" + std::to_string(snapshot.version) + "\nevent: standings\ndata: " +
           snapshot.eventData + "\n\n";
}

// One of the limited places for an event stream, held for as long as the stream lives.
class CStreamSlot {
public:
    // A place, or nothing when all `limit` are taken.
    static std::shared_ptr<CStreamSlot> Take(std::atomic<size_t>& count, size_t limit) {
        if (count.fetch_add(1) >= limit) {
            --count;
            return nullptr;
        }
        return std::shared_ptr<CStreamSlot>(new CStreamSlot(count));
    }
    ~CStreamSlot() { --count_; }
    CStreamSlot(const CStreamSlot&) = delete;
    CStreamSlot& operator=(const CStreamSlot&) = delete;

private:
    explicit CStreamSlot(std::atomic<size_t>& count) : count_(count) {}
    std::atomic<size_t>& count_;
};

// The host a request was addressed to, without its port ("[::1]:8479" gives "::1").
std::string RequestedHost(const std::string& header) {
    if (header.starts_with("[")) {
        const size_t close = header.find(']');
        return close == std::string::npos ? header : header.substr(1, close - 1);
    }
    return header.substr(0, header.find(':'));
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace

struct CLiveServer::Impl {
    explicit Impl(LiveServerOptions options) : options(std::move(options)) {}

    LiveServerOptions options;
    httplib::Server server;
    std::thread thread;
    bool started = false;
    std::atomic<bool> running{false};
    std::atomic<bool> listenEnded{false};
    unsigned port = 0;
    std::atomic<size_t> streams{0};

    std::mutex lock;
    std::condition_variable changed;
    std::shared_ptr<const CLiveSnapshot> latest;
    bool closing = false;

    std::shared_ptr<const CLiveSnapshot> Latest() {
        const std::lock_guard<std::mutex> guard(lock);
        return latest;
    }

    // The newest snapshot once it is not `seen`, nothing after the interval, or closing.
    struct Wait {
        bool closing = false;
        std::shared_ptr<const CLiveSnapshot> snapshot;
    };
    Wait WaitForNewer(const std::shared_ptr<const CLiveSnapshot>& seen) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, options.keepAliveInterval, [&] { return closing || (latest && latest != seen); });
        if (closing) return {true, nullptr};
        if (latest && latest != seen) return {false, latest};
        return {};
    }

    std::string Query() const { return options.token.empty() ? std::string() : "?token=" + options.token; }

    void Routes();
    void ServePage(const httplib::Request& request, httplib::Response& response, OverlayView view);
    void ServeResults(httplib::Response& response);
    void ServeEvents(httplib::Response& response);
};

void CLiveServer::Impl::Routes() {
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        SetCommonHeaders(response);
        if (options.token.empty()) {
            // Served to this machine alone: a page of another site that had its name made to point
            // here (DNS rebinding) names its own host, and is refused.
            if (IsLoopbackAddress(RequestedHost(request.get_header_value("Host"))))
                return httplib::Server::HandlerResponse::Unhandled;
            Answer(response, 403, "Only this machine's own addresses are served.\n");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (TokenMatches(options.token, request.get_param_value("token")))
            return httplib::Server::HandlerResponse::Unhandled;
        Answer(response, 403, "The address needs the token the program shows.\n");
        return httplib::Server::HandlerResponse::Handled;
    });
    server.Get("/", [this](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Security-Policy", kOverlayPolicy);
        response.set_content(IndexPage(Query()), "text/html; charset=utf-8");
    });
    server.Get("/overlay", [this](const httplib::Request& request, httplib::Response& response) {
        ServePage(request, response, OverlayView::kAll);
    });
    server.Get("/overlay/teams", [this](const httplib::Request& request, httplib::Response& response) {
        ServePage(request, response, OverlayView::kTeams);
    });
    server.Get("/overlay/players", [this](const httplib::Request& request, httplib::Response& response) {
        ServePage(request, response, OverlayView::kPlayers);
    });
    server.Get("/results", [this](const httplib::Request&, httplib::Response& response) { ServeResults(response); });
    server.Get("/standings.json", [this](const httplib::Request&, httplib::Response& response) {
        const auto snapshot = Latest();
        if (!snapshot) return Answer(response, 503, "No standings yet.\n");
        response.set_content(snapshot->json, "application/json");
    });
    server.Get("/events", [this](const httplib::Request&, httplib::Response& response) { ServeEvents(response); });
    server.Get("/overlay.css", [this](const httplib::Request&, httplib::Response& response) {
        // Read at every request: an organiser who edits the style sheet sees it at the next load.
        const auto styleSheet = ReadFile(options.overlayStyleSheet);
        if (!styleSheet) return Answer(response, 404, "The overlay's style sheet cannot be read.\n");
        response.set_content(*styleSheet, "text/css; charset=utf-8");
    });
    server.Get("/live.js", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(LiveScript()), "text/javascript; charset=utf-8");
    });
}

void CLiveServer::Impl::ServePage(const httplib::Request&, httplib::Response& response, OverlayView view) {
    const auto snapshot = Latest();
    if (!snapshot) return Answer(response, 503, "No standings yet.\n");
    response.set_header("Content-Security-Policy", kOverlayPolicy);
    response.set_content(OverlayPage(*snapshot, view, Query()), "text/html; charset=utf-8");
}

void CLiveServer::Impl::ServeResults(httplib::Response& response) {
    const auto snapshot = Latest();
    if (!snapshot || !snapshot->resultsPage) return Answer(response, 503, "No results page yet.\n");
    response.set_header("Content-Security-Policy", kResultsPolicy);
    response.set_content(LiveResultsPage(*snapshot->resultsPage, *snapshot, Query()), "text/html; charset=utf-8");
}

void CLiveServer::Impl::ServeEvents(httplib::Response& response) {
    auto slot = CStreamSlot::Take(streams, options.maxStreams);
    if (!slot) return Answer(response, 503, "Too many live pages open.\n");
    response.set_header("X-Accel-Buffering", "no");
    auto seen = std::make_shared<std::shared_ptr<const CLiveSnapshot>>();
    auto started = std::make_shared<bool>(false);
    response.set_chunked_content_provider(
        "text/event-stream", [this, slot, seen, started](size_t, httplib::DataSink& sink) {
            std::string chunk;
            if (!*started) {
                *started = true;
                chunk = "retry: 1000\n\n";  // a dropped stream comes back within a second
            }
            const Wait next = WaitForNewer(*seen);
            if (next.closing) return false;
            if (next.snapshot) {
                *seen = next.snapshot;
                chunk += EventText(*next.snapshot);
            } else {
                chunk += ": keep-alive\n\n";
            }
            return sink.write(chunk.data(), chunk.size());
        });
}

CLiveServer::CLiveServer(LiveServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

CLiveServer::~CLiveServer() { Stop(); }

bool CLiveServer::Start(std::string& error) {
    Impl& impl = *impl_;
    if (impl.running) return true;
    if (impl.started) {
        error = "a stopped server does not start again";
        return false;
    }
    impl.started = true;
    const size_t threads = impl.options.maxStreams + kRequestThreads;
    impl.server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    const auto writeTimeout = impl.options.writeTimeout;
    impl.server.set_socket_options([writeTimeout](socket_t socket) {
        int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        // Accepted connections take this from the listening socket: a send to a client that reads
        // nothing gives up instead of holding its thread.
        timeval timeout{static_cast<time_t>(writeTimeout.count()), 0};
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    });
    impl.server.set_write_timeout(writeTimeout.count(), 0);
    impl.server.set_read_timeout(5, 0);
    impl.server.set_keep_alive_timeout(5);
    impl.server.set_payload_max_length(64 * 1024);
    impl.Routes();

    errno = 0;
    int port = -1;
    if (impl.options.port == 0)
        port = impl.server.bind_to_any_port(impl.options.address);
    else if (impl.server.bind_to_port(impl.options.address, static_cast<int>(impl.options.port)))
        port = static_cast<int>(impl.options.port);
    if (port <= 0) {
        const int cause = errno;
        error = "cannot listen on " + impl.options.address + " port " + std::to_string(impl.options.port) +
                (cause ? std::string(": ") + std::strerror(cause) : std::string());
        return false;
    }
    impl.port = static_cast<unsigned>(port);
    impl.closing = false;
    impl.listenEnded = false;
    impl.thread = std::thread([&impl] {
        impl.server.listen_after_bind();
        impl.listenEnded = true;
    });
    // Stop() must find the server listening, or its stop would be lost.
    while (!impl.server.is_running() && !impl.listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl.running = true;
    return true;
}

void CLiveServer::Publish(std::shared_ptr<const CLiveSnapshot> snapshot) {
    {
        const std::lock_guard<std::mutex> guard(impl_->lock);
        impl_->latest = std::move(snapshot);
    }
    impl_->changed.notify_all();
}

void CLiveServer::Stop() {
    Impl& impl = *impl_;
    if (!impl.thread.joinable()) return;
    {
        const std::lock_guard<std::mutex> guard(impl.lock);
        impl.closing = true;
    }
    impl.changed.notify_all();
    impl.server.stop();
    impl.thread.join();
    impl.running = false;
}

bool CLiveServer::IsRunning() const { return impl_->running; }
unsigned CLiveServer::Port() const { return impl_->port; }
size_t CLiveServer::OpenStreams() const { return impl_->streams.load(); }
const LiveServerOptions& CLiveServer::Options() const { return impl_->options; }

}  // namespace norvalo
