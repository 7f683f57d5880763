/*
 * Finds and reads a request's head in bytes already received, without any input or output of its
 * own. The calls build on each other: head_size is repeated as bytes arrive until it gives a size,
 * parse_head takes exactly that many bytes and fills a RequestHead, and framing_refusal judges the
 * body from the result.
 */
#include "web/RequestHead.h"

#include <cctype>
#include <cstring>

namespace {

constexpr char LINE_END[] = "\r\n";
constexpr char HEAD_END[] = "\r\n\r\n";

// Only `name` is lowered, so `wanted` must be given in lower case.
bool same_name(const std::string& name, const char* wanted)
{
    if (name.size() != std::strlen(wanted))
        return false;
    for (std::size_t k = 0; k < name.size(); k++) {
        if (std::tolower(static_cast<unsigned char>(name[k])) != wanted[k])
            return false;
    }
    return true;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_blank(text[begin]))
        begin++;
    while (end > begin && is_blank(text[end - 1]))
        end--;
    return text.substr(begin, end - begin);
}

bool is_token(const std::string& text)
{
    if (text.empty())
        return false;
    // Blanks are refused too, so "Host : x" and a continuation line that starts with a space are
    // no fields.
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 0x7f || std::strchr("\"(),/:;<=>?@[\\]{}", c))
            return false;
    }
    return true;
}

// METHOD SP TARGET SP HTTP/1.x
bool parse_request_line(const std::string& line, RequestHead& out)
{
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos)
        return false;
    out.method = line.substr(0, first);
    out.target = line.substr(first + 1, second - first - 1);
    const std::string version = line.substr(second + 1);
    return is_token(out.method) && !out.target.empty() && (version == "HTTP/1.1" || version == "HTTP/1.0");
}

bool parse_length(const std::string& value, std::uint64_t& length)
{
    // Eighteen digits stay below 10^18, which fits 64 bits, so stoull cannot throw. The digits
    // test also keeps out the signs and leading blanks that stoull would accept.
    if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    length = std::stoull(value);
    return true;
}

// One field; false when it is none or repeats one that may come once.
bool parse_field(const std::string& line, RequestHead& out)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || !is_token(line.substr(0, colon)))
        return false;
    const std::string name = line.substr(0, colon);
    const std::string value = trimmed(line.substr(colon + 1));
    if (same_name(name, "host")) {
        if (!out.host.empty())
            return false;
        out.host = value;
    } else if (same_name(name, "origin")) {
        out.origin = value;
    } else if (same_name(name, "content-length")) {
        // The flag, not the value, marks a repeat, so a second length is refused even after a
        // first of 0.
        if (out.has_length || !parse_length(value, out.length))
            return false;
        out.has_length = true;
    } else if (same_name(name, "transfer-encoding")) {
        out.has_transfer_coding = true;
    }
    return true;
}

bool expects_body(const std::string& method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

} // namespace

std::size_t head_size(const std::string& received, std::size_t& searched)
{
    const std::size_t end = received.find(HEAD_END, searched);
    if (end != std::string::npos)
        return end + std::strlen(HEAD_END);
    // Up to three bytes of the four-byte HEAD_END may already be here. With 100 bytes ending in CR
    // LF CR, the next search starts at 97, and one more LF gives a size of 101.
    searched = received.size() < 3 ? 0 : received.size() - 3;
    return 0;
}

int parse_head(const std::string& head, RequestHead& out)
{
    out = RequestHead();
    // Leaves out the closing empty line: "GET / HTTP/1.1" with its two line ends is 18 bytes, so
    // the loop stops at 16. `head` must end in HEAD_END, or the search for a line's end could
    // fail.
    const std::size_t end = head.size() - std::strlen(LINE_END);
    int fields = 0;
    std::size_t at = 0;
    for (bool first = true; at < end; first = false) {
        const std::size_t next = head.find(LINE_END, at);
        const std::string line = head.substr(at, next - at);
        at = next + std::strlen(LINE_END);
        // The line was cut at the first CR LF, so what is found here is a CR or LF standing alone.
        if (line.find_first_of("\r\n") != std::string::npos)
            return 400;
        if (first) {
            if (!parse_request_line(line, out))
                return 400;
            continue;
        }
        if (++fields > REQUEST_FIELDS_LIMIT)
            return 431;
        if (!parse_field(line, out))
            return 400;
    }
    return out.method.empty() ? 400 : 0;
}

int framing_refusal(const RequestHead& head, std::uint64_t limit)
{
    // A transfer coding is refused even when a length is given as well. A GET without a length
    // passes, its length staying 0.
    if (head.has_transfer_coding || (!head.has_length && expects_body(head.method)))
        return 411;
    return head.length > limit ? 413 : 0;
}
