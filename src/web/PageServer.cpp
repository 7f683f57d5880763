// The one source that knows the HTTP library (cpp-httplib): requests are
// turned into WebRequest for the routes and their WebResponse back.
#include "web/PageServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "web/DownloadName.h"
#include "web/GameTables.h"
#include "web/WebApp.h"

namespace {

// A page keeps a few connections and an event stream open; the load of
// many requests at once waits for a thread rather than making one each.
constexpr size_t SERVER_THREADS = 16;
// An idle connection a page keeps open holds its thread until this is up,
// and the server's end (Ctrl-C) waits for every thread: a second, not the
// library's five.
constexpr time_t KEEP_ALIVE_SECONDS = 1;

WebRequest request_of(const httplib::Request& from)
{
    WebRequest request;
    request.method = from.method;
    request.path = from.path;
    for (const auto& param : from.params)
        request.query[param.first] = param.second;
    request.host = from.get_header_value("Host");
    request.origin = from.get_header_value("Origin");
    request.last_event_id = from.get_header_value("Last-Event-ID");
    request.content_type = from.get_header_value("Content-Type");
    request.multipart = from.is_multipart_form_data();
    if (request.multipart) {
        for (const auto& file : from.files)
            request.parts[file.first] = WebRequest::Part{file.second.content, file.second.filename};
    } else {
        request.body = from.body;
    }
    return request;
}

void stream_into(httplib::Response& to, const std::string& content_type,
                 std::function<bool(std::string&)> stream)
{
    to.set_chunked_content_provider(content_type, [stream](size_t, httplib::DataSink& sink) {
        std::string chunk;
        if (!stream(chunk)) {
            sink.done();
            return true;
        }
        return chunk.empty() || sink.write(chunk.data(), chunk.size());
    });
}

void respond(const WebResponse& from, httplib::Response& to)
{
    to.status = from.status;
    for (const auto& header : from.headers)
        to.set_header(header.first, header.second);
    if (!from.filename.empty())
        to.set_header("Content-Disposition", attachment_header(from.filename));
    if (from.stream)
        stream_into(to, from.content_type, from.stream);
    else
        to.set_content(from.body, from.content_type);
}

} // namespace

struct PageServer::Server {
    WebApp app;
    httplib::Server http;
    std::thread thread;
    std::atomic<bool> listened{false};  // the listening loop has ended
    int port = 0;
};

PageServer::PageServer() : m_server(std::make_unique<Server>())
{
    httplib::Server& http = m_server->http;
    WebApp& app = m_server->app;
    http.new_task_queue = [] { return new httplib::ThreadPool(SERVER_THREADS); };
    http.set_payload_max_length(REQUEST_BODY_LIMIT);
    http.set_keep_alive_timeout(KEEP_ALIVE_SECONDS);
    const auto handler = [&app](const httplib::Request& request, httplib::Response& response) {
        respond(app.handle(request_of(request)), response);
    };
    const char every_path[] = "/.*";
    http.Get(every_path, handler).Post(every_path, handler).Put(every_path, handler);
    http.Delete(every_path, handler).Patch(every_path, handler).Options(every_path, handler);
    http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty())
            response.set_content(WebApp::error_body(response.status), "application/json");
    });
}

PageServer::~PageServer()
{
    close();
}

bool PageServer::open(int port)
{
    const char loopback[] = "127.0.0.1";
    Server& s = *m_server;
    s.port = port == 0 ? s.http.bind_to_any_port(loopback) : (s.http.bind_to_port(loopback, port) ? port : -1);
    if (s.port <= 0)
        return false;
    s.app.set_port(s.port);
    return true;
}

int PageServer::port() const
{
    return m_server->port;
}

// Returns once the server listens, so that close() always finds it
// running and stops it.
void PageServer::start()
{
    Server& s = *m_server;
    s.thread = std::thread([&s] {
        s.http.listen_after_bind();
        s.listened = true;
    });
    while (!s.http.is_running() && !s.listened)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void PageServer::close()
{
    m_server->app.shutdown();
    m_server->http.stop();
    if (m_server->thread.joinable())
        m_server->thread.join();
}
