#include "serve/LiveServer.h"

#include <sys/resource.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "base/AppLog.h"
#include "platform/CodePage.h"
#include "platform/FileDescriptor.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "serve/LiveAccess.h"
#include "serve/LivePages.h"
#include "serve/LiveSnapshot.h"

namespace norvalo {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using SharedText = std::shared_ptr<const std::string>;

// A request's headers, and a body no GET needs (a client may still send a short one).
constexpr uint32_t kMaxHeaderBytes = 8 * 1024;
constexpr uint64_t kMaxBodyBytes = 16 * 1024;
// The most one write hands the socket: the write deadline then measures a client's progress, not
// how long a large page takes over a slow link.
constexpr size_t kWriteSlice = 64 * 1024;
// Descriptors the rest of the program keeps for its own files when the connection limit is set.
constexpr size_t kDescriptorsForTheProgram = 128;
// How long accepting rests after the system refused a connection (out of descriptors).
constexpr auto kAcceptPause = std::chrono::milliseconds(50);

// Nothing from another site, and only what each kind of page needs.
constexpr const char* kOverlayPolicy =
    "default-src 'none'; style-src 'self'; script-src 'self'; connect-src 'self'; img-src 'self' data:; "
    "base-uri 'none'; form-action 'none'";
// The results page carries its script and style sheet inside it.
constexpr const char* kResultsPolicy =
    "default-src 'none'; style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline'; connect-src 'self'; "
    "img-src 'self' data:; base-uri 'none'; form-action 'none'";

constexpr const char* kCommonHeaders =
    "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n";

// What a request is answered with, apart from the event stream.
struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
    const char* policy = nullptr;  // the Content-Security-Policy of a page
};

Reply TextReply(int status, std::string text) {
    return {status, "text/plain; charset=utf-8", std::move(text)};
}

const char* StatusText(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

std::string ResponseText(const Reply& reply, bool withBody, bool keepAlive) {
    std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + StatusText(reply.status) + "\r\n";
    text += "Content-Type: " + reply.contentType + "\r\n";
    text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    text += kCommonHeaders;
    if (reply.policy) text += std::string("Content-Security-Policy: ") + reply.policy + "\r\n";
    text += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (withBody) text += reply.body;
    return text;
}

// One chunk of a chunked body.
std::string Chunk(const std::string& data) {
    char size[24];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

std::string EventText(const CLiveSnapshot& snapshot) {
    return "id: " + snapshot.runId + ":" + std::to_string(snapshot.version) + "\nevent: standings\ndata: " +
           snapshot.eventData + "\n\n";
}

// The host a request was addressed to, without its port ("[::1]:8479" gives "::1").
std::string RequestedHost(std::string_view header) {
    if (header.starts_with("[")) {
        const size_t close = header.find(']');
        return std::string(close == std::string::npos ? header : header.substr(1, close - 1));
    }
    return std::string(header.substr(0, header.find(':')));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            plain += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            plain += text[i] == '+' ? ' ' : text[i];
        }
    }
    return plain;
}

// The first value of `name` in a query ("a=1&token=x"), decoded.
std::string QueryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        const size_t equals = pair.find('=');
        if (PercentDecoded(pair.substr(0, equals)) == name)
            return equals == std::string_view::npos ? std::string() : PercentDecoded(pair.substr(equals + 1));
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return {};
}

// The connections the server can count on its descriptors: a socket each, with room for the rest
// of the program.
size_t ConnectionLimit(size_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    const size_t available = limit.rlim_cur > kDescriptorsForTheProgram * 2 ? limit.rlim_cur - kDescriptorsForTheProgram
                                                                            : limit.rlim_cur / 2;
    return std::max<size_t>(1, std::min(wanted, available));
}

class CConnection;

// Everything the server's thread works with. What Publish and the accessors touch from other
// threads is behind `lock` or atomic; the rest belongs to the server's thread alone.
struct CServerState {
    explicit CServerState(LiveServerOptions options) : options(std::move(options)) {}

    const LiveServerOptions options;
    size_t connectionLimit = 0;
    bool started = false;
    std::atomic<bool> running{false};
    std::atomic<unsigned> port{0};
    std::atomic<size_t> streams{0};
    std::thread thread;

    std::mutex lock;
    std::shared_ptr<const CLiveSnapshot> latest;

    // The server's thread alone from here on.
    bool closing = false;
    std::list<CConnection*> connections;  // the oldest first
    std::unordered_map<std::string, size_t> connectionsFrom;
    // The event of the latest snapshot as a chunk, made once for every stream.
    std::shared_ptr<const CLiveSnapshot> framedSnapshot;
    SharedText framedEvent;
    // Why the overlay's style sheet was last refused; empty while it is served.
    std::wstring styleSheetProblem;

    // Declared last so that it goes first: the connections its handlers still hold leave the lists
    // above while those exist.
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptPause{io};

    std::shared_ptr<const CLiveSnapshot> Latest() {
        const std::lock_guard<std::mutex> guard(lock);
        return latest;
    }
    SharedText EventChunk(const std::shared_ptr<const CLiveSnapshot>& snapshot) {
        if (snapshot != framedSnapshot) {
            framedSnapshot = snapshot;
            framedEvent = std::make_shared<const std::string>(Chunk(EventText(*snapshot)));
        }
        return framedEvent;
    }
    std::string Query() const { return options.token.empty() ? std::string() : "?token=" + options.token; }

    void Accept();
    void OnAccepted(const boost::system::error_code& error, tcp::socket socket);
    bool MakeRoomFor(const std::string& address);
    bool EvictOldestWaiting(const std::string* address);
    void WakeStreams();
    void CloseEverything();

    std::optional<Reply> Refusal(const http::request<http::string_body>& request, std::string_view query);
    Reply Route(std::string_view path);
    Reply Page(OverlayView view);
    Reply ResultsPage();
    Reply StyleSheet();
    std::optional<std::string> ReadOverlayStyleSheet();
};

// One client connection, from accept to close: reads requests under the request deadline, answers
// them, and turns into an event stream when it asks for one.
class CConnection : public std::enable_shared_from_this<CConnection> {
public:
    CConnection(CServerState& server, tcp::socket socket, std::string address)
        : server_(server), stream_(std::move(socket)), timer_(server.io), address_(std::move(address)) {}
    ~CConnection() { Close(false); }
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    void Start() {
        place_ = server_.connections.insert(server_.connections.end(), this);
        ++server_.connectionsFrom[address_];
        registered_ = true;
        ReadRequest();
    }

    // Ends the connection now; `abort` drops it without the orderly end (a connection made room for).
    void Close(bool abort) {
        if (state_ == State::kClosed) return;
        state_ = State::kClosed;
        if (registered_) {
            server_.connections.erase(place_);
            if (--server_.connectionsFrom[address_] == 0) server_.connectionsFrom.erase(address_);
        }
        if (holdsStreamPlace_) --server_.streams;
        holdsStreamPlace_ = false;
        boost::system::error_code ignored;
        auto& socket = stream_.socket();
        if (abort)
            socket.set_option(asio::socket_base::linger(true, 0), ignored);
        else
            socket.shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
        timer_.cancel();
    }

    bool IsWaitingForRequest() const { return state_ == State::kReading; }
    const std::string& Address() const { return address_; }

    // A newer snapshot was published: a stream waiting for one sends it now.
    void Wake() {
        if (state_ == State::kStreaming && !writing_) timer_.cancel();
    }

private:
    enum class State { kReading, kAnswering, kStreaming, kClosed };

    void ReadRequest() {
        state_ = State::kReading;
        parser_.emplace();
        parser_->header_limit(kMaxHeaderBytes);
        parser_->body_limit(kMaxBodyBytes);
        // One deadline for the whole request, however its bytes trickle in.
        stream_.expires_after(server_.options.requestDeadline);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](const boost::system::error_code& error, size_t) { self->OnRequest(error); });
    }

    void OnRequest(const boost::system::error_code& error) {
        if (state_ == State::kClosed) return;
        if (error) return RefuseUnreadable(error);
        state_ = State::kAnswering;
        const auto& request = parser_->get();
        const std::string_view target(request.target().data(), request.target().size());
        const size_t mark = target.find('?');
        const std::string_view path = target.substr(0, mark);
        const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
        const bool keepAlive = request.keep_alive();
        const bool withBody = request.method() != http::verb::head;
        if (auto refusal = server_.Refusal(request, query)) return Answer(*refusal, withBody, false);
        if (request.method() != http::verb::get && request.method() != http::verb::head) {
            return Answer(TextReply(405, "Only GET is served.\n"), withBody, false);
        }
        if (path == "/events") return StartStream();
        Answer(server_.Route(path), withBody, keepAlive);
    }

    // A request that did not arrive whole in time is dropped; one that broke the rules is told so.
    void RefuseUnreadable(const boost::system::error_code& error) {
        if (error == beast::error::timeout || error == http::error::end_of_stream || error == asio::error::eof ||
            error == asio::error::operation_aborted || error == asio::error::connection_reset)
            return Close(false);
        state_ = State::kAnswering;
        if (error == http::error::header_limit)
            return Answer(TextReply(431, "The request's headers are too long.\n"), true, false);
        if (error == http::error::body_limit) return Answer(TextReply(413, "The request is too long.\n"), true, false);
        Answer(TextReply(400, "The request cannot be read.\n"), true, false);
    }

    void Answer(const Reply& reply, bool withBody, bool keepAlive) {
        Write(std::make_shared<const std::string>(ResponseText(reply, withBody, keepAlive)),
              [this, keepAlive] { keepAlive ? ReadRequest() : Close(false); });
    }

    void StartStream() {
        if (server_.streams.fetch_add(1) >= server_.options.maxStreams) {
            --server_.streams;
            return Answer(TextReply(503, "Too many live pages open.\n"), true, false);
        }
        holdsStreamPlace_ = true;
        state_ = State::kStreaming;
        parser_.reset();
        buffer_.clear();
        buffer_.shrink_to_fit();
        std::string start = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
        start += kCommonHeaders;
        start += "X-Accel-Buffering: no\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        start += Chunk("retry: 1000\n\n");  // a dropped stream comes back within a second
        Write(std::make_shared<const std::string>(std::move(start)), [this] { SendNews(); });
        WatchForHangUp();
    }

    // A stream's client sends nothing more; when its side becomes readable it has left (or broke
    // the protocol), and its place is given back at once instead of at the next write.
    void WatchForHangUp() {
        stream_.socket().async_wait(tcp::socket::wait_read,
                                    [self = shared_from_this()](const boost::system::error_code& error) {
                                        if (self->state_ != State::kStreaming) return;
                                        boost::system::error_code unknown;
                                        if (error || self->stream_.socket().available(unknown) == 0 || unknown)
                                            return self->Close(true);
                                        std::array<char, 512> ignored{};
                                        self->stream_.socket().read_some(asio::buffer(ignored), unknown);
                                        if (unknown) return self->Close(true);
                                        self->WatchForHangUp();
                                    });
    }

    // Sends the newest snapshot when this stream has not had it, a comment when the interval passed
    // without one, or waits.
    void SendNews() {
        if (state_ != State::kStreaming) return;
        const auto latest = server_.Latest();
        SharedText next;
        if (latest && latest != seen_) {
            seen_ = latest;
            next = server_.EventChunk(latest);
        } else if (keepAliveDue_) {
            static const SharedText comment = std::make_shared<const std::string>(Chunk(": keep-alive\n\n"));
            next = comment;
        }
        keepAliveDue_ = false;
        if (next) return Write(next, [this] { SendNews(); });
        timer_.expires_after(server_.options.keepAliveInterval);
        timer_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
            if (!error) self->keepAliveDue_ = true;
            self->SendNews();
        });
    }

    // Writes all of `bytes`, then goes on with `then`; a client that takes nothing for the write
    // timeout is dropped.
    void Write(SharedText bytes, std::function<void()> then) {
        writing_ = true;
        out_ = std::move(bytes);
        written_ = 0;
        then_ = std::move(then);
        WriteSome();
    }

    void WriteSome() {
        stream_.expires_after(server_.options.writeTimeout);
        const size_t size = std::min(kWriteSlice, out_->size() - written_);
        stream_.async_write_some(asio::buffer(out_->data() + written_, size),
                                 [self = shared_from_this()](const boost::system::error_code& error, size_t written) {
                                     if (self->state_ == State::kClosed) return;
                                     if (error) return self->Close(true);
                                     self->written_ += written;
                                     if (self->written_ < self->out_->size()) return self->WriteSome();
                                     self->writing_ = false;
                                     self->out_.reset();
                                     const auto then = std::move(self->then_);
                                     then();
                                 });
    }

    CServerState& server_;
    beast::tcp_stream stream_;
    asio::steady_timer timer_;
    const std::string address_;
    State state_ = State::kReading;
    bool registered_ = false;
    std::list<CConnection*>::iterator place_;
    beast::flat_buffer buffer_{kMaxHeaderBytes + kMaxBodyBytes};
    std::optional<http::request_parser<http::string_body>> parser_;
    SharedText out_;
    size_t written_ = 0;
    bool writing_ = false;
    std::function<void()> then_;
    bool holdsStreamPlace_ = false;
    bool keepAliveDue_ = false;
    std::shared_ptr<const CLiveSnapshot> seen_;
};

void CServerState::Accept() {
    acceptor.async_accept(
        [this](const boost::system::error_code& error, tcp::socket socket) { OnAccepted(error, std::move(socket)); });
}

void CServerState::OnAccepted(const boost::system::error_code& error, tcp::socket socket) {
    if (closing || error == asio::error::operation_aborted) return;
    if (error) {
        // Out of descriptors or the like: a rest instead of a loop that spins on the same refusal.
        acceptPause.expires_after(kAcceptPause);
        acceptPause.async_wait([this](const boost::system::error_code& waited) {
            if (!waited && !closing) Accept();
        });
        return;
    }
    boost::system::error_code unknown;
    const auto remote = socket.remote_endpoint(unknown);
    const std::string address = unknown ? std::string() : remote.address().to_string();
    if (unknown || !MakeRoomFor(address)) {
        // Refused at once, with a reset instead of an orderly end that would keep state in the system.
        boost::system::error_code ignored;
        socket.set_option(asio::socket_base::linger(true, 0), ignored);
        socket.close(ignored);
    } else {
        std::make_shared<CConnection>(*this, std::move(socket), address)->Start();
    }
    Accept();
}

bool CServerState::MakeRoomFor(const std::string& address) {
    const auto from = connectionsFrom.find(address);
    if (from != connectionsFrom.end() && from->second >= options.maxConnectionsPerAddress &&
        !EvictOldestWaiting(&address))
        return false;
    return connections.size() < connectionLimit || EvictOldestWaiting(nullptr);
}

// A connection that has not sent its whole request yet is the one to go: a client that trickles its
// headers (or keeps an idle connection) gives way to one that asks now.
bool CServerState::EvictOldestWaiting(const std::string* address) {
    for (CConnection* connection : connections) {
        if (connection->IsWaitingForRequest() && (!address || connection->Address() == *address)) {
            connection->Close(true);
            return true;
        }
    }
    return false;
}

void CServerState::WakeStreams() {
    for (CConnection* connection : connections) connection->Wake();
}

void CServerState::CloseEverything() {
    closing = true;
    boost::system::error_code ignored;
    acceptor.close(ignored);
    acceptPause.cancel();
    while (!connections.empty()) connections.front()->Close(false);
}

// A request the server does not answer: a Host header that is not one clear name (400), a name not
// of this machine without a token, or a wrong token (403).
std::optional<Reply> CServerState::Refusal(const http::request<http::string_body>& request, std::string_view query) {
    // With two Host headers a proxy and this server could each judge a different one.
    if (request.count(http::field::host) != 1) return TextReply(400, "The request must name one host.\n");
    const auto host = request[http::field::host];
    const std::string_view hostText(host.data(), host.size());
    if (hostText.find('\0') != std::string_view::npos) return TextReply(400, "The request must name one host.\n");
    if (options.token.empty()) {
        // Served to this machine alone: a page of another site that had its name made to point
        // here (DNS rebinding) names its own host, and is refused.
        if (IsLoopbackAddress(RequestedHost(hostText))) return std::nullopt;
        return TextReply(403, "Only this machine's own addresses are served.\n");
    }
    if (TokenMatches(options.token, QueryValue(query, "token"))) return std::nullopt;
    return TextReply(403, "The address needs the token the program shows.\n");
}

Reply CServerState::Route(std::string_view path) {
    if (path == "/") return {200, "text/html; charset=utf-8", IndexPage(Query()), kOverlayPolicy};
    if (path == "/overlay") return Page(OverlayView::kAll);
    if (path == "/overlay/teams") return Page(OverlayView::kTeams);
    if (path == "/overlay/players") return Page(OverlayView::kPlayers);
    if (path == "/results") return ResultsPage();
    if (path == "/standings.json") {
        const auto snapshot = Latest();
        if (!snapshot) return TextReply(503, "No standings yet.\n");
        return {200, "application/json", snapshot->json};
    }
    if (path == "/overlay.css") return StyleSheet();
    if (path == "/live.js") return {200, "text/javascript; charset=utf-8", std::string(LiveScript())};
    return TextReply(404, "Not found.\n");
}

Reply CServerState::Page(OverlayView view) {
    const auto snapshot = Latest();
    if (!snapshot) return TextReply(503, "No standings yet.\n");
    return {200, "text/html; charset=utf-8", OverlayPage(*snapshot, view, Query()), kOverlayPolicy};
}

Reply CServerState::ResultsPage() {
    const auto snapshot = Latest();
    if (!snapshot || !snapshot->resultsPage) return TextReply(503, "No results page yet.\n");
    return {200, "text/html; charset=utf-8", LiveResultsPage(*snapshot->resultsPage, *snapshot, Query()),
            kResultsPolicy};
}

Reply CServerState::StyleSheet() {
    // Read at every request: an organiser who edits the style sheet sees it at the next load.
    if (auto text = ReadOverlayStyleSheet()) return {200, "text/css; charset=utf-8", std::move(*text)};
    return TextReply(404, "The overlay's style sheet cannot be read.\n");
}

// The overlay's style sheet, or the shipped one while it cannot be served; the log says when that
// starts (and why) and when it ends, not at every request.
std::optional<std::string> CServerState::ReadOverlayStyleSheet() {
    CAppLog& log = CAppLog::GetInstance();
    std::string text;
    std::error_code error;
    if (ReadFileShownToOthers(options.overlayStyleSheet, text, error)) {
        if (!styleSheetProblem.empty())
            log.Print(L"The overlay's style sheet %s is served again\n", PathToText(options.overlayStyleSheet));
        styleSheetProblem.clear();
        return text;
    }
    const std::wstring problem = SystemErrorText(error);
    if (problem != styleSheetProblem)
        log.PrintWarning(
            L"The overlay's style sheet %s cannot be served (%s); the shipped style sheet is served "
            L"instead\n",
            PathToText(options.overlayStyleSheet), problem);
    styleSheetProblem = problem;
    if (!options.shippedStyleSheet.empty() && ReadFileShownToOthers(options.shippedStyleSheet, text, error))
        return text;
    return std::nullopt;
}

}  // namespace

struct CLiveServer::Impl : CServerState {
    using CServerState::CServerState;
};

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
    boost::system::error_code failure;
    const std::string where = impl.options.address + " port " + std::to_string(impl.options.port);
    tcp::resolver resolver(impl.io);
    const auto found = resolver.resolve(impl.options.address, std::to_string(impl.options.port),
                                        tcp::resolver::passive | tcp::resolver::numeric_service, failure);
    if (!failure && found.empty()) failure = asio::error::host_not_found;
    if (!failure) {
        const tcp::endpoint endpoint = *found.begin();
        impl.acceptor.open(endpoint.protocol(), failure);
        if (!failure) impl.acceptor.set_option(tcp::acceptor::reuse_address(true), failure);
        if (!failure) impl.acceptor.bind(endpoint, failure);
        if (!failure) impl.acceptor.listen(asio::socket_base::max_listen_connections, failure);
    }
    if (failure) {
        error = "cannot listen on " + where + ": " + failure.message();
        boost::system::error_code ignored;
        impl.acceptor.close(ignored);
        return false;
    }
    impl.port = impl.acceptor.local_endpoint(failure).port();
    impl.connectionLimit = ConnectionLimit(impl.options.maxConnections);
    impl.Accept();
    impl.thread = std::thread([&impl] {
        for (;;) {
            try {
                impl.io.run();
                return;
            } catch (const std::exception& problem) {
                CAppLog::GetInstance().PrintError(L"The live page's server: %s\n", FromUtf8(problem.what()));
            }
        }
    });
    impl.running = true;
    return true;
}

void CLiveServer::Publish(std::shared_ptr<const CLiveSnapshot> snapshot) {
    {
        const std::lock_guard<std::mutex> guard(impl_->lock);
        impl_->latest = std::move(snapshot);
    }
    Impl& impl = *impl_;
    asio::post(impl.io, [&impl] { impl.WakeStreams(); });
}

void CLiveServer::Stop() {
    Impl& impl = *impl_;
    if (!impl.thread.joinable()) return;
    asio::post(impl.io, [&impl] { impl.CloseEverything(); });
    impl.thread.join();
    impl.running = false;
}

bool CLiveServer::IsRunning() const { return impl_->running; }
unsigned CLiveServer::Port() const { return impl_->port; }
size_t CLiveServer::OpenStreams() const { return impl_->streams.load(); }
const LiveServerOptions& CLiveServer::Options() const { return impl_->options; }

}  // namespace norvalo
