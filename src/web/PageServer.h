// The page's server: HTTP on the loopback address only, with the routes of
// WebApp.  It serves on threads of its own from start() until close(); the
// caller decides when to close (the command line: at Ctrl-C or SIGTERM).
#pragma once

#include <memory>

class PageServer {
public:
    PageServer();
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
