#pragma once
// Clients that attack the program's own server on 127.0.0.1 the way a flood does: connections that
// send a request's headers a line at a time and never end them (slow-loris).
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "support/HttpClient.h"

namespace norvalo::test {

// True while the server has neither closed nor reset the connection.
inline bool ConnectionOpen(int socket) {
    char byte = 0;
    const ssize_t got = ::recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

class TricklingClients {
public:
    // `count` connections from the loopback address `source`, each with the start of a request sent.
    TricklingClients(unsigned port, size_t count, const std::string& source = "127.0.0.1")
        : port_(port), source_(source) {
        for (size_t i = 0; i < count; ++i) {
            const int socket = Open();
            if (socket >= 0) sockets_.push_back(socket);
        }
    }
    ~TricklingClients() {
        for (const int socket : sockets_)
            if (socket >= 0) ::close(socket);
    }
    TricklingClients(const TricklingClients&) = delete;
    TricklingClients& operator=(const TricklingClients&) = delete;

    size_t Connected() const { return sockets_.size(); }

    // Each open connection sends one more header line, never the blank line that ends them.
    void Trickle() {
        static const std::string line = "X-Trickle: 1\r\n";
        for (const int socket : sockets_)
            if (socket >= 0 && ConnectionOpen(socket))
                ::send(socket, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    bool IsOpen(size_t index) const { return ConnectionOpen(sockets_.at(index)); }
    size_t OpenCount() const {
        size_t open = 0;
        for (const int socket : sockets_) open += socket >= 0 && ConnectionOpen(socket) ? 1 : 0;
        return open;
    }

    // Opens again each connection the server closed, as a flood that goes on does; how many.
    size_t Reopen() {
        size_t reopened = 0;
        for (int& socket : sockets_) {
            if (socket >= 0 && ConnectionOpen(socket)) continue;
            if (socket >= 0) ::close(socket);
            socket = Open();
            ++reopened;
        }
        return reopened;
    }

private:
    int Open() const {
        static const std::string start = "GET /standings.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        const int socket = ConnectLoopback(port_, 0, source_);
        if (socket >= 0) ::send(socket, start.data(), start.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        return socket;
    }

    unsigned port_;
    std::string source_;
    std::vector<int> sockets_;
};

}  // namespace norvalo::test
