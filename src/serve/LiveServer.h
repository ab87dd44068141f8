#pragma once
// The HTTP server of the live standings: one thread of its own answers every connection without
// blocking, from the latest snapshot the program published, and each event stream waits for a newer
// snapshot and sends only the newest one, so a client that reads slowly or not at all holds up nobody
// but itself. A request must arrive whole within a short deadline of its connection opening, and
// connections are limited per client address and in all: when a limit is reached the oldest
// connection still waiting for its request makes room, or the new one is closed at once. Stopping
// ends every stream and closes every connection.
//
// Paths: "/" (links), "/overlay" (standings and scoreboard), "/overlay/teams", "/overlay/players",
// "/results" (the results page), "/standings.json", "/events" (the event stream), "/overlay.css"
// and "/live.js". With a token every request must carry it as "?token=".
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace norvalo {

struct CLiveSnapshot;

struct LiveServerOptions {
    std::string address = "127.0.0.1";
    unsigned port = 0;  // 0: the system picks a free one
    std::string token;  // empty: none is asked
    std::filesystem::path overlayStyleSheet;
    // Served instead of `overlayStyleSheet` when that one cannot be (not a plain file, too large).
    std::filesystem::path shippedStyleSheet;
    // Event streams served at once; more are refused (503). A stream costs a socket, never a thread.
    size_t maxStreams = 200;
    // A stream with nothing new sends a comment this often, which also finds clients that left.
    std::chrono::milliseconds keepAliveInterval{15000};
    // A client that takes no data for this long is dropped.
    std::chrono::seconds writeTimeout{5};
    // A request's headers (and body) must have arrived whole this soon after its connection opened or
    // the previous answer went out; otherwise the connection is closed. Idle kept-alive connections
    // end after it too.
    std::chrono::milliseconds requestDeadline{3000};
    // Connections open at once, in all and from one client address.
    size_t maxConnections = 1024;
    size_t maxConnectionsPerAddress = 256;
};

class CLiveServer {
public:
    explicit CLiveServer(LiveServerOptions options);
    ~CLiveServer();
    CLiveServer(const CLiveServer&) = delete;
    CLiveServer& operator=(const CLiveServer&) = delete;

    // Binds and starts answering on a thread of its own; false with the reason in `error` (the port
    // taken, an address not of this machine). A server starts once: after Stop a new one serves.
    bool Start(std::string& error);
    // Makes `snapshot` the one every request and stream reads from now on. Never waits for a client.
    void Publish(std::shared_ptr<const CLiveSnapshot> snapshot);
    // Ends the streams, closes the connections and waits for the server's threads.
    void Stop();

    bool IsRunning() const;
    unsigned Port() const;
    // Event streams open now.
    size_t OpenStreams() const;
    const LiveServerOptions& Options() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvalo
