// The head as the server reads it before the HTTP library: where it ends
// (also when its bytes come one at a time), what it is refused for, and
// how a body's framing is judged.
#include <gtest/gtest.h>

#include "web/RequestHead.h"

namespace {

const std::string HEAD = "POST /api/check HTTP/1.1\r\nHost: 127.0.0.1:8765\r\norigin:  http://127.0.0.1:8765 \r\n"
                         "CONTENT-LENGTH: 12\r\n\r\nlevel 50\n";

} // namespace

TEST(RequestHead, EndIsFoundOnceWhateverTheBytesArrive)
{
    const size_t whole = HEAD.find("\r\n\r\n") + 4;
    std::size_t searched = 0;
    EXPECT_EQ(head_size(HEAD, searched), whole);
    std::string received;
    searched = 0;
    size_t found = 0;
    for (size_t k = 0; k < HEAD.size() && found == 0; k++) {
        received += HEAD[k];
        found = head_size(received, searched);
        EXPECT_LE(searched, received.size());
    }
    EXPECT_EQ(found, whole);
}

TEST(RequestHead, FieldsTheServerDecidesOn)
{
    RequestHead head;
    ASSERT_EQ(parse_head(HEAD.substr(0, HEAD.find("\r\n\r\n") + 4), head), 0);
    EXPECT_EQ(head.method, "POST");
    EXPECT_EQ(head.target, "/api/check");
    EXPECT_EQ(head.host, "127.0.0.1:8765");
    EXPECT_EQ(head.origin, "http://127.0.0.1:8765");
    EXPECT_TRUE(head.has_length);
    EXPECT_EQ(head.length, 12u);
    EXPECT_FALSE(head.has_transfer_coding);
}

TEST(RequestHead, MalformedHeadsAreRefused)
{
    const struct {
        const char* head;
        int status;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", 0},
        {"GET / HTTP/1.0\r\n\r\n", 0},
        {"GARBAGE\r\n\r\n", 400},
        {"GET / HTTP/2\r\n\r\n", 400},
        {"GET  / HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\nContent-Length: 5\r\n\r\n", 400},  // a bare LF
        {"GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\r\nhost: b\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        RequestHead head;
        EXPECT_EQ(parse_head(c.head, head), c.status) << c.head;
    }
    std::string many = "GET / HTTP/1.1\r\n";
    for (int k = 0; k < REQUEST_FIELDS_LIMIT; k++)
        many += "a: b\r\n";
    RequestHead head;
    EXPECT_EQ(parse_head(many + "\r\n", head), 0);
    EXPECT_EQ(parse_head(many + "a: b\r\n\r\n", head), 431);
}

TEST(RequestHead, BodiesComeWithALengthWithinTheLimit)
{
    const struct {
        const char* method;
        bool has_length;
        std::uint64_t length;
        bool chunked;
        int status;
    } cases[] = {
        {"GET", false, 0, false, 0},        {"POST", true, 0, false, 0},     {"POST", true, 100, false, 0},
        {"POST", true, 101, false, 413},    {"POST", false, 0, false, 411},  {"PUT", false, 0, false, 411},
        {"DELETE", false, 0, false, 411},   {"POST", true, 10, true, 411},   {"GET", false, 0, true, 411},
    };
    for (const auto& c : cases) {
        RequestHead head;
        head.method = c.method;
        head.has_length = c.has_length;
        head.length = c.length;
        head.has_transfer_coding = c.chunked;
        EXPECT_EQ(framing_refusal(head, 100), c.status) << c.method << " " << c.length << " " << c.chunked;
    }
}
