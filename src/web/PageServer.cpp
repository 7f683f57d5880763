// The one source that knows the HTTP library (cpp-httplib): requests are
// turned into WebRequest for the routes and their WebResponse back.  The
// library parses requests and writes answers; what it would read without
// a bound it never reads from the network itself: each connection's
// request is received here first, head and body, within bounds of bytes
// and of time, and refused before any body is read when the guard or the
// body's framing refuses it.  The library then parses it from memory.
#include "web/PageServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/Socket.h"
#include "platform/Thread.h"
#include "web/DownloadName.h"
#include "web/GameTables.h"
#include "web/RequestHead.h"
#include "web/WebApp.h"

namespace {

using Clock = std::chrono::steady_clock;

// Connections are served each on a thread of its own, made when no thread
// is free, up to this many; more wait for one.  The event streams, which
// hold theirs as long as a page follows a search, take at most
// WebApp::STREAMS_IN_ALL of them, so that the rest answer the page.
constexpr size_t SERVER_THREADS = 32;
// An idle connection a page keeps open holds its thread until this is up
// (a page's next request comes within it, or on a new connection).
constexpr Clock::duration KEEP_ALIVE = std::chrono::seconds(1);
constexpr size_t KEEP_ALIVE_REQUESTS = 100;
// How often a wait looks whether the server is closing.
constexpr int WAIT_SLICE_MS = 50;
// After a refusal the rest of the request is read and dropped for a
// moment, so that a client still sending its body reads the answer rather
// than a reset connection.
constexpr Clock::duration LINGER = std::chrono::seconds(2);
constexpr size_t LINGER_BYTES = 4 * REQUEST_BODY_LIMIT;
constexpr size_t RECEIVE_CHUNK = 16 * 1024;

// The threads that serve connections, each started like every thread of
// the program.
class ConnectionThreads : public httplib::TaskQueue {
public:
    // Room for every thread, so that none is made that cannot be kept.
    ConnectionThreads() { m_threads.reserve(SERVER_THREADS); }

    void enqueue(std::function<void()> job) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_jobs.size() > m_idle && m_threads.size() < SERVER_THREADS && !start_thread() && m_threads.empty()) {
            // No thread can be made at all: the listening thread serves
            // the connection itself rather than let it wait forever.
            std::function<void()> now = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            now();
            return;
        }
        m_added.notify_one();
    }

    void shutdown() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shut = true;
        }
        m_added.notify_all();
        for (Thread& thread : m_threads)
            thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::deque<std::function<void()>> m_jobs;
    std::vector<Thread> m_threads;
    size_t m_idle = 0;
    bool m_shut = false;

    bool start_thread()
    {
        try {
            m_threads.push_back(Thread::start([this] { serve(); }));
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_idle++;
            m_added.wait(lock, [this] { return m_shut || !m_jobs.empty(); });
            m_idle--;
            if (m_jobs.empty())
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }
};

enum class Arrival { bytes, timed_out, ended };

// What the guard looks at, from a head.
WebRequest guarded_part(const RequestHead& head)
{
    WebRequest request;
    request.method = head.method;
    request.path = head.target;
    request.host = head.host;
    request.origin = head.origin;
    return request;
}

const char* reason_phrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

// One connection as the library reads and writes it: each request is
// received whole before the library sees it, and the library reads that
// request's bytes only.
class Connection : public httplib::Stream {
public:
    Connection(socket_t socket, Clock::duration request_time, const std::atomic<bool>& closing)
        : m_socket(static_cast<SocketHandle>(socket)), m_request_time(request_time), m_closing(closing)
    {
    }

    // Whether a next request begins before the connection has been idle
    // for KEEP_ALIVE.
    bool await_request()
    {
        return !m_received.empty() || receive_more(Clock::now() + KEEP_ALIVE) == Arrival::bytes;
    }

    // Receives a whole request within the bounds: 0 once it is here; the
    // status to refuse it with (and `refusal` its answer when the guard
    // gave it); -1 when the connection ended first.
    int receive_request(const WebApp& app, WebResponse& refusal)
    {
        const Clock::time_point deadline = Clock::now() + m_request_time;
        size_t searched = 0;
        size_t size = 0;
        while ((size = head_size(m_received, searched)) == 0) {
            if (m_received.size() >= REQUEST_HEAD_LIMIT)
                return 431;
            if (const int failed = receive_before(deadline))
                return failed;
        }
        RequestHead head;
        if (size > REQUEST_HEAD_LIMIT)
            return 431;
        if (const int malformed = parse_head(m_received.substr(0, size), head))
            return malformed;
        if (!app.admits(guarded_part(head), refusal))
            return refusal.status;
        if (const int framing = framing_refusal(head, REQUEST_BODY_LIMIT))
            return framing;
        const size_t whole = size + static_cast<size_t>(head.length);
        while (m_received.size() < whole) {
            if (const int failed = receive_before(deadline))
                return failed;
        }
        m_end = whole;
        m_read = 0;
        return 0;
    }

    // The request is answered: what came after it is the next one.
    void end_request()
    {
        m_received.erase(0, m_end);
        m_end = m_read = 0;
    }

    // Answers a refused request and reads what the client still sends for
    // a moment, so that the answer reaches it; the connection ends then.
    void refuse(int status, const WebResponse& refusal)
    {
        const std::string body = refusal.body.empty() ? WebApp::error_body(status) : refusal.body;
        const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) +
                                   "\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body.size()) +
                                   "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store"
                                   "\r\nConnection: close\r\n\r\n" +
                                   body;
        if (!socket_send(m_socket, answer.data(), answer.size()))
            return;
        socket_end_sending(m_socket);
        const Clock::time_point until = Clock::now() + LINGER;
        for (size_t dropped = 0; dropped < LINGER_BYTES && receive_more(until) == Arrival::bytes;) {
            dropped += m_received.size();
            m_received.clear();
        }
    }

    bool is_readable() const override { return m_read < m_end; }
    // False once the page has gone: an event stream ends then, rather than
    // at its next write.
    bool is_writable() const override { return !socket_peer_gone(m_socket); }

    ssize_t read(char* ptr, size_t size) override
    {
        const size_t n = std::min(size, m_end - m_read);
        m_received.copy(ptr, n, m_read);
        m_read += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        return socket_send(m_socket, ptr, size) ? static_cast<ssize_t>(size) : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = socket_peer_address(m_socket, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = socket_local_address(m_socket, port);
    }
    socket_t socket() const override { return static_cast<socket_t>(m_socket); }

private:
    const SocketHandle m_socket;
    const Clock::duration m_request_time;
    const std::atomic<bool>& m_closing;
    std::string m_received;  // from the start of the request being answered
    size_t m_end = 0;        // the request's bytes in m_received
    size_t m_read = 0;       // what the library has read of them

    // Waits for bytes until the deadline, the connection's end or the
    // server's.
    Arrival receive_more(Clock::time_point deadline)
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (m_closing.load() || left.count() <= 0)
                return m_closing.load() ? Arrival::ended : Arrival::timed_out;
            const SocketWait waited = socket_wait(m_socket, int(std::min<long long>(left.count(), WAIT_SLICE_MS)));
            if (waited == SocketWait::failed)
                return Arrival::ended;
            if (waited == SocketWait::timeout)
                continue;
            char buffer[RECEIVE_CHUNK];
            const long n = socket_receive(m_socket, buffer, sizeof buffer);
            if (n <= 0)
                return Arrival::ended;
            m_received.append(buffer, size_t(n));
            return Arrival::bytes;
        }
    }

    // 0 when bytes came, 408 past the deadline, -1 when the connection ended.
    int receive_before(Clock::time_point deadline)
    {
        switch (receive_more(deadline)) {
        case Arrival::bytes:
            return 0;
        case Arrival::timed_out:
            return 408;
        default:
            return -1;
        }
    }
};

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
    request.client = from.remote_addr;
    request.multipart = from.is_multipart_form_data();
    if (request.multipart) {
        for (const auto& file : from.files)
            request.parts[file.first] = WebRequest::Part{file.second.content, file.second.filename};
    } else {
        request.body = from.body;
    }
    return request;
}

// A stream ends when it says so, or when its page has gone.
void stream_into(httplib::Response& to, const std::string& content_type,
                 std::function<bool(std::string&)> stream)
{
    to.set_chunked_content_provider(content_type, [stream](size_t, httplib::DataSink& sink) {
        std::string chunk;
        if (!sink.is_writable())
            return false;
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

// The library's server with the connections served as above.
class BoundedServer : public httplib::Server {
public:
    BoundedServer(const WebApp& app, Clock::duration request_time, const std::atomic<bool>& closing)
        : m_app(app), m_request_time(request_time), m_closing(closing)
    {
    }

private:
    const WebApp& m_app;
    const Clock::duration m_request_time;
    const std::atomic<bool>& m_closing;

    bool process_and_close_socket(socket_t socket) override
    {
        {
            Connection connection(socket, m_request_time, m_closing);
            serve(connection);
        }
        httplib::detail::close_socket(socket);
        return true;
    }

    void serve(Connection& connection)
    {
        for (size_t count = 1; count <= KEEP_ALIVE_REQUESTS && connection.await_request(); count++) {
            WebResponse refusal;
            const int refused = connection.receive_request(m_app, refusal);
            if (refused != 0) {
                if (refused > 0)
                    connection.refuse(refused, refusal);
                return;
            }
            bool closed = false;
            if (!answer(connection, count == KEEP_ALIVE_REQUESTS, closed) || closed)
                return;
            connection.end_request();
        }
    }

    // An answer that fails half-way (memory, say) ends its connection
    // only.
    bool answer(Connection& connection, bool last, bool& closed)
    {
        try {
            return process_request(connection, last, closed, nullptr);
        } catch (...) {
            return false;
        }
    }
};

} // namespace

struct PageServer::Server {
    explicit Server(Clock::duration request_time) : http(app, request_time, closing) {}

    WebApp app;
    std::atomic<bool> closing{false};
    BoundedServer http;
    Thread thread;
    std::atomic<bool> listened{false};  // the listening loop has ended
    int port = 0;
};

PageServer::PageServer(std::chrono::milliseconds request_time) : m_server(std::make_unique<Server>(request_time))
{
    httplib::Server& http = m_server->http;
    WebApp& app = m_server->app;
    http.new_task_queue = [] { return new ConnectionThreads(); };
    http.set_payload_max_length(REQUEST_BODY_LIMIT);
    http.set_socket_options([](socket_t socket) { socket_bind_exclusively(SocketHandle(socket)); });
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
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content(WebApp::error_body(500), "application/json");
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
    s.thread = Thread::start([&s] {
        s.http.listen_after_bind();
        s.listened = true;
    });
    while (!s.http.is_running() && !s.listened)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void PageServer::close()
{
    m_server->closing = true;
    m_server->app.shutdown();
    m_server->http.stop();
    m_server->thread.join();
}
