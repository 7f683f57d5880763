// The page's server: HTTP on the loopback address only, with the routes of
// WebApp.  It serves on threads of its own from start() until close(); the
// caller decides when to close (the command line: at Ctrl-C or SIGTERM).
#pragma once

#include <chrono>
#include <memory>

class PageServer {
public:
    // A browser on this machine sends a whole request in milliseconds: one
    // that has not arrived this long after its first byte is refused (408),
    // however slowly its bytes trickle in.
    static constexpr std::chrono::milliseconds REQUEST_TIME{10000};

    explicit PageServer(std::chrono::milliseconds request_time = REQUEST_TIME);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Binds 127.0.0.1 at the port (0: a free one); false when it cannot.
    bool open(int port);
    // The port bound.
    int port() const;
    void start();
    // Stops the search, ends the event streams and the server, and waits
    // for its threads.
    void close();

private:
    struct Server;
    std::unique_ptr<Server> m_server;
};
