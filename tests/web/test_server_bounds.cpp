// The page's server bounds what a client can make it hold: a request's
// head (bytes and fields), its body whatever its framing, the time a whole
// request may take, the event streams open at once; its port is its own;
// and after each refusal it goes on serving.  Every case talks to a real
// server over loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "raw_http.h"
#include "web/RequestHead.h"
#include "web/StreamSlots.h"
#include "web/WebApp.h"
#include "web_fixture.h"

using varnel_test::RawConnection;
using varnel_test::WebServerTest;

namespace {

// The status of an answer's first line ("HTTP/1.1 431 ..."), 0 when none.
int status_of(const std::string& answer)
{
    const std::string start = "HTTP/1.1 ";
    return answer.rfind(start, 0) == 0 ? std::atoi(answer.c_str() + start.size()) : 0;
}

// The peak of this process's resident memory, in KiB (each test runs in a
// process of its own).
long peak_resident_kib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

std::string head_of(const std::string& request_line, const std::string& host, const std::string& fields = "")
{
    return request_line + "\r\nHost: " + host + "\r\n" + fields + "\r\n";
}

} // namespace

TEST_F(WebServerTest, HeadsAreBoundedInFieldsAndBytes)
{
    const std::string host = "127.0.0.1:" + std::to_string(port);
    std::string fields;
    for (int k = 1; k < REQUEST_FIELDS_LIMIT; k++)  // and Host
        fields += "X-Field-" + std::to_string(k) + ": 1\r\n";
    EXPECT_EQ(status_of(varnel_test::raw_exchange(port, head_of("GET /api/tables HTTP/1.1", host, fields))), 200)
        << "as many fields as allowed";
    EXPECT_EQ(status_of(varnel_test::raw_exchange(port, head_of("GET /api/tables HTTP/1.1", host, fields + "X: 1\r\n"))),
              431);
    EXPECT_EQ(status_of(varnel_test::raw_exchange(
                  port, head_of("GET /api/tables HTTP/1.1", host, "X: " + std::string(REQUEST_HEAD_LIMIT, 'a') + "\r\n"))),
              431);

    // A head that never ends: short lines, far more bytes than the bound.
    // The server stops reading it and answers; the rest cannot be sent.
    const long peak_before = peak_resident_kib();
    RawConnection endless(port);
    ASSERT_TRUE(endless.send_text("GET / HTTP/1.1\r\nHost: " + host + "\r\n"));
    const std::string lines = [] {
        std::string text;
        while (text.size() < (1 << 20))
            text += "a: b\r\n";
        return text;
    }();
    const int offered_mib = 48;
    int sent_mib = 0;
    while (sent_mib < offered_mib && endless.send_text(lines))
        sent_mib++;
    EXPECT_LT(sent_mib, offered_mib) << "the server read the whole endless head";
    EXPECT_EQ(status_of(endless.receive("\r\n")), 431);
    EXPECT_LT(peak_resident_kib() - peak_before, 32 * 1024) << "KiB held for one head";
    EXPECT_EQ(get("/api/tables")->status, 200);
}

// A body comes with its length, at most the limit; chunks, a body without
// a length and a length beyond the limit are refused before any of it is
// read, the guard before that, and the server goes on serving.
TEST_F(WebServerTest, BodiesAreBoundedWhateverTheirFraming)
{
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string page = "Origin: " + origin + "\r\nContent-Type: text/plain\r\n";
    const struct {
        std::string head;
        std::string body;  // sent after the head; the connection stays open
        int status;
    } cases[] = {
        {head_of("POST /api/check HTTP/1.1", host, page + "Transfer-Encoding: chunked\r\n"), "5\r\nlevel\r\n", 411},
        {head_of("POST /api/check HTTP/1.1", host, page), "level 50\n", 411},
        {head_of("POST /api/check HTTP/1.1", host, page + "Content-Length: 2147483648\r\n"), "level 50\n", 413},
        {head_of("POST /api/check HTTP/1.1", "evil.example", page + "Transfer-Encoding: chunked\r\n"), "5\r\n", 403},
        {head_of("POST /api/check HTTP/1.1", "evil.example", page + "Content-Length: 2147483648\r\n"), "", 403},
        {head_of("POST /api/check HTTP/1.1", host, page + "Content-Length: 9\r\nContent-Length: 9\r\n"), "level 50\n", 400},
        {head_of("POST /api/check HTTP/1.1", host, page + "Content-Length: 0x9\r\n"), "level 50\n", 400},
        {head_of("POST /api/check HTTP/1.1", host, page + "Content-Length: 9\r\n"), "level 50\n", 200},
    };
    for (const auto& c : cases) {
        RawConnection connection(port);
        ASSERT_TRUE(connection.send_text(c.head + c.body));
        EXPECT_EQ(status_of(connection.receive("\r\n")), c.status) << c.head;
    }
    EXPECT_EQ(get("/api/tables")->status, 200);
}

// Connections that trickle their head a byte at a time hold no thread the
// page needs, and each is cut once its request's time is up.
TEST(PageServerBounds, TricklingRequestsAreCutAndStarveNoOne)
{
    PageServer server(std::chrono::milliseconds(1500));
    ASSERT_TRUE(server.open(0));
    server.start();
    const int port = server.port();
    const std::string head = head_of("GET /api/tables HTTP/1.1", "127.0.0.1:" + std::to_string(port));
    std::vector<std::unique_ptr<RawConnection>> trickling;
    for (int k = 0; k < 24; k++) {
        trickling.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(trickling.back()->send_text(head.substr(0, 5)));
    }
    EXPECT_EQ(status_of(varnel_test::raw_exchange(port, head)), 200) << "answered while 24 connections trickle";
    // The first trickles on, a byte every 100 ms, and is cut with 408.
    RawConnection& slow = *trickling.front();
    for (size_t at = 5; at + 1 < head.size() && !slow.answered() && slow.send_text(head.substr(at, 1)); at++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(status_of(slow.receive("\r\n")), 408);
    server.close();
}

TEST_F(WebServerTest, EventStreamsAreCappedPerClientAndInAll)
{
    const int id = start("level 200\nga_generation 100000000\n");
    const std::string events = head_of("GET /api/runs/" + std::to_string(id) + "/events HTTP/1.1",
                                       "127.0.0.1:" + std::to_string(port));
    // Clients from three loopback addresses; each may hold PER_CLIENT
    // streams, all of them IN_ALL.
    std::vector<std::unique_ptr<RawConnection>> streams;
    std::map<std::string, std::vector<int>> statuses;
    for (const char* client : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        for (int k = 0; k < StreamSlots::PER_CLIENT + 1; k++) {
            streams.push_back(std::make_unique<RawConnection>(port, 30, client));
            ASSERT_TRUE(streams.back()->send_text(events));
            statuses[client].push_back(status_of(streams.back()->receive("\r\n")));
        }
    }
    const std::vector<int> capped(StreamSlots::PER_CLIENT, 200);
    std::vector<int> expected = capped;
    expected.push_back(503);
    EXPECT_EQ(statuses["127.0.0.2"], expected);
    EXPECT_EQ(statuses["127.0.0.3"], expected);
    expected.assign(StreamSlots::IN_ALL - 2 * StreamSlots::PER_CLIENT, 200);
    expected.resize(StreamSlots::PER_CLIENT + 1, 503);
    EXPECT_EQ(statuses["127.0.0.4"], expected);
    // The page is still answered, and its Stop.
    EXPECT_EQ(get("/api/tables")->status, 200);
    EXPECT_EQ(client().Post(("/api/runs/" + std::to_string(id) + "/stop").c_str(), page_headers(), "", "text/plain")->status,
              202);
    finished(id);
    // The streams end with the search, and their slots are free again.
    streams.clear();
    int status = 0;
    for (int tries = 0; tries < 100 && status != 200; tries++) {
        RawConnection again(port);
        again.send_text(events);
        status = status_of(again.receive("\r\n"));
        if (status != 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, 200);
}

TEST_F(WebServerTest, SecondServerCannotTakeThePort)
{
    PageServer second;
    EXPECT_FALSE(second.open(port));
    EXPECT_EQ(get("/api/tables")->status, 200);
}

// A browser leaves the scheme's default port out of Host and Origin; a GET
// that names another site's Origin is refused like a POST from it.
TEST(WebAppGuard, DefaultPortAndForeignOrigins)
{
    const struct {
        int port;
        const char* method;
        const char* host;
        const char* origin;
        int status;
    } cases[] = {
        {80, "GET", "127.0.0.1", "", 200},
        {80, "GET", "localhost", "", 200},
        {80, "GET", "127.0.0.1:80", "", 200},
        {80, "POST", "127.0.0.1", "http://127.0.0.1", 200},
        {80, "POST", "localhost", "http://localhost", 200},
        {80, "POST", "127.0.0.1", "http://127.0.0.1:8765", 403},
        {80, "GET", "evil.example", "", 403},
        {8765, "GET", "127.0.0.1", "", 403},
        {8765, "GET", "127.0.0.1:8765", "http://127.0.0.1:8765", 200},
        {8765, "GET", "127.0.0.1:8765", "http://evil.example", 403},
        {8765, "GET", "127.0.0.1:8765", "null", 403},
    };
    for (const auto& c : cases) {
        WebApp app;
        app.set_port(c.port);
        WebRequest request;
        request.method = c.method;
        request.path = c.method == std::string("GET") ? "/api/tables" : "/api/check";
        request.host = c.host;
        request.origin = c.origin;
        request.body = "level 50\n";
        EXPECT_EQ(app.handle(request).status, c.status) << c.port << " " << c.method << " " << c.host << " " << c.origin;
    }
}
