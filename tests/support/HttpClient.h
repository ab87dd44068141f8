#pragma once
// A small HTTP client over a plain socket, for tests of the program's own server on 127.0.0.1: whole
// requests (the body de-chunked), and event streams read event by event, or not read at all.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace norvalo::test {

// A socket connected to 127.0.0.1:port from the loopback address `source` (another client of the
// same machine: "127.0.0.2"), or -1. A receive buffer size (when given) is set before connecting, so
// the window stays that small.
inline int ConnectLoopback(unsigned port, int receiveBuffer = 0, const std::string& source = "127.0.0.1") {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    if (receiveBuffer > 0) ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        ::bind(socket, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0) {
        ::close(socket);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Sends all of `bytes`; false when the connection is gone.
inline bool SendAll(int socket, const std::string& bytes) {
    return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// A connected socket to 127.0.0.1:port with the request sent; -1 when the connection failed.
inline int OpenHttpRequest(unsigned port, const std::string& target, int receiveBuffer = 0,
                           const std::string& host = "127.0.0.1", const std::string& source = "127.0.0.1") {
    const int socket = ConnectLoopback(port, receiveBuffer, source);
    if (socket < 0) return -1;
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
    if (!SendAll(socket, request)) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Reads what has arrived within the time; false on the end of the stream or an error.
inline bool ReadSome(int socket, std::string& into, std::chrono::milliseconds timeout) {
    pollfd poll{socket, POLLIN, 0};
    if (::poll(&poll, 1, static_cast<int>(timeout.count())) <= 0) return true;
    char buffer[65536];
    const ssize_t read = ::recv(socket, buffer, sizeof(buffer), 0);
    if (read <= 0) return false;
    into.append(buffer, static_cast<size_t>(read));
    return true;
}

inline std::string Dechunked(const std::string& body) {
    std::string plain;
    size_t at = 0;
    while (at < body.size()) {
        const size_t lineEnd = body.find("\r\n", at);
        if (lineEnd == std::string::npos) break;
        const size_t size = std::stoul(body.substr(at, lineEnd - at), nullptr, 16);
        if (size == 0) break;
        plain += body.substr(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
    return plain;
}

struct HttpResponse {
    int status = 0;  // 0 when nothing came
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// The response to a request already sent on `socket`, read until the server closes it; closes it.
inline HttpResponse ReadHttpResponse(int socket) {
    HttpResponse response;
    std::string raw;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && ReadSome(socket, raw, std::chrono::milliseconds(100))) {
    }
    ::close(socket);
    const size_t headerEnd = raw.find("\r\n\r\n");
    if (headerEnd == std::string::npos || raw.size() < 12) return response;
    response.status = std::stoi(raw.substr(9, 3));
    size_t line = raw.find("\r\n") + 2;
    while (line < headerEnd) {
        const size_t next = raw.find("\r\n", line);
        const std::string header = raw.substr(line, next - line);
        const size_t colon = header.find(':');
        std::string name = header.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        response.headers[name] = header.substr(std::min(header.size(), colon + 2));
        line = next + 2;
    }
    response.body = raw.substr(headerEnd + 4);
    if (response.headers["transfer-encoding"] == "chunked") response.body = Dechunked(response.body);
    return response;
}

// `host` is what the request's Host header names, `source` the client's loopback address.
inline HttpResponse HttpGet(unsigned port, const std::string& target, const std::string& host = "127.0.0.1",
                            const std::string& source = "127.0.0.1") {
    const int socket = OpenHttpRequest(port, target, 0, host, source);
    if (socket < 0) return {};
    return ReadHttpResponse(socket);
}

// The response to `request` sent as it is (header lines and all).
inline HttpResponse HttpExchange(unsigned port, const std::string& request) {
    const int socket = ConnectLoopback(port);
    if (socket < 0) return {};
    if (!SendAll(socket, request)) {
        ::close(socket);
        return {};
    }
    return ReadHttpResponse(socket);
}

// An open /events stream. Each event the server sends is one chunk, so its lines arrive whole.
class EventStreamClient {
public:
    explicit EventStreamClient(unsigned port, const std::string& target = "/events")
        : socket_(OpenHttpRequest(port, target)) {}
    ~EventStreamClient() {
        if (socket_ >= 0) ::close(socket_);
    }
    EventStreamClient(const EventStreamClient&) = delete;
    EventStreamClient& operator=(const EventStreamClient&) = delete;

    bool Connected() const { return socket_ >= 0; }

    // The data of the next "standings" event, or nothing when none came in time (or the stream ended).
    std::optional<std::string> NextEvent(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const size_t at = raw_.find("event: standings\ndata: ", consumed_);
            if (at != std::string::npos) {
                const size_t dataStart = at + 23;
                const size_t dataEnd = raw_.find("\n\n", dataStart);
                if (dataEnd != std::string::npos) {
                    consumed_ = dataEnd + 2;
                    return raw_.substr(dataStart, dataEnd - dataStart);
                }
            }
            if (ended_ || std::chrono::steady_clock::now() >= end) return std::nullopt;
            if (!ReadSome(socket_, raw_, std::chrono::milliseconds(20))) ended_ = true;
        }
    }

    // True once the server closed the stream within the time.
    bool EndsWithin(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!ended_ && std::chrono::steady_clock::now() < end)
            if (!ReadSome(socket_, raw_, std::chrono::milliseconds(20))) ended_ = true;
        return ended_;
    }

    const std::string& Raw() const { return raw_; }

private:
    int socket_ = -1;
    std::string raw_;
    size_t consumed_ = 0;
    bool ended_ = false;
};

}  // namespace norvalo::test
