#pragma once
// The HTTP server of the live standings: its own threads answer requests from the latest snapshot
// the program published, and each event stream waits for a newer snapshot and sends only the newest
// one, so a client that reads slowly or not at all holds up nobody but itself. Stopping ends every
// stream and closes every connection.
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
    // Event streams served at once; more are refused, so streams never take every thread.
    size_t maxStreams = 64;
    // A stream with nothing new sends a comment this often, which also finds clients that left.
    std::chrono::milliseconds keepAliveInterval{15000};
    // A client that takes no data for this long is dropped.
    std::chrono::seconds writeTimeout{5};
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
