// The head of a request as the page's server reads it before the HTTP
// library does: found within a bound in the bytes received, and read for
// what the server decides before any body is read (the guard's Host and
// Origin, how the body is framed).  The library then parses the same
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A head, request line and fields with the empty line that ends it, holds
// at most this many bytes (a browser's are well under 8 KiB, cookies and
// all), and at most this many fields.
constexpr std::size_t REQUEST_HEAD_LIMIT = 64 * 1024;
constexpr int REQUEST_FIELDS_LIMIT = 100;

struct RequestHead {
    std::string method;
    std::string target;
    std::string host;    // empty when none
    std::string origin;  // empty when none
    bool has_length = false;
    std::uint64_t length = 0;  // Content-Length
    bool has_transfer_coding = false;
};

// The size of the head that begins `received` (with its empty line), once
// the bytes hold all of it; 0 while they do not yet.  `searched` is where
// the search may start, kept between calls so that bytes that arrive one
// at a time are each looked at once.
std::size_t head_size(const std::string& received, std::size_t& searched);

// Reads a whole head: 0 when it is one, else the status it is refused
// with (400 when it is no request head: a request line of three words,
// fields "Name: value", every line ended by CR LF, Host and Content-Length
// at most once, the length in digits; 431 beyond REQUEST_FIELDS_LIMIT
// fields).
int parse_head(const std::string& head, RequestHead& out);

// The status a request is refused with for its body's framing, 0 when the
// body can be read: with a length of at most `limit` bytes, and never in
// chunks (411; also for a POST, PUT, PATCH or DELETE without a length, so
// that no body is read until the connection ends) or beyond the limit
// (413).
int framing_refusal(const RequestHead& head, std::uint64_t limit);
