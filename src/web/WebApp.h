// The routes of the page's server: the page's files, the game's tables,
// reading settings and logs the way the command line reads them, the one
// search with its event stream and Stop, and the result's downloads.
// Every request passes the guard first: its Host must be the loopback
// address or localhost with the server's port (against DNS rebinding), and
// a request that changes anything must come from the page itself (its
// Origin), as must any request that names an Origin.  Answers are JSON
// unless they are a file.
#pragma once

#include <string>

#include "web/PageRun.h"
#include "web/StreamSlots.h"
#include "web/WebMessage.h"

class WebApp {
public:
    // The port a browser leaves out of Host and Origin.
    static constexpr int DEFAULT_HTTP_PORT = 80;

    WebApp();

    // The port the server listens on, once it is bound: the Host and the
    // Origin of every request must name it.
    void set_port(int port) { m_port = port; }
    WebResponse handle(const WebRequest& request);
    // The guard, on the request's method, Host and Origin alone: the HTTP
    // layer asks it before it reads a body.  False with the answer to give.
    bool admits(const WebRequest& request, WebResponse& refusal) const;
    // The JSON body of an answer the HTTP layer gives by itself (a body
    // over the limit, a request it cannot parse or that does not arrive).
    static std::string error_body(int status);
    // Stops the search, ends every event stream.
    void shutdown() { m_session.shutdown(); }

private:
    int m_port = 0;
    const std::string m_tables;
    SearchSession m_session;
    StreamSlots m_streams;

    bool own_host(const std::string& host) const;
    std::string page_origin(const std::string& host) const;
    WebResponse route(const WebRequest& request);
    WebResponse start_run(const WebRequest& request);
    WebResponse running_run();
    WebResponse busy();
    WebResponse run_route(const WebRequest& request, int id, const std::string& rest);
    WebResponse events_route(const std::shared_ptr<PageRun>& run, const WebRequest& request);
};
