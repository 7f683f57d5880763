/*
 * Builds the name of a download and the header that carries it. The header gives the name twice,
 * reduced to plain ASCII and percent-encoded, both sharing one test of which bytes may stand as
 * they are.
 */
#include "web/DownloadName.h"

#include <cstdio>

#include "text/Encoding.h"

std::string download_name(const std::string& character, int level, const std::string& kind)
{
    return character + "-Lv" + std::to_string(level) + "-" + sjis_to_utf8(kind);
}

namespace {

bool is_plain(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
           c == '_';
}

// Every byte but letters, digits and "-._" as %XX.
std::string percent_encoded(const std::string& name)
{
    std::string out;
    for (const unsigned char c : name) {
        if (is_plain(c)) {
            out += char(c);
        } else {
            // Room for '%', two hex digits and the terminating null; c is unsigned, so byte 0xE3
            // gives "%E3".
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The name's plain bytes, each run of other bytes as one '_'.
std::string plain_name(const std::string& name)
{
    // "ルシアン-Lv120-計画.html" becomes "_-Lv120-_.html"; a quote also becomes '_', so it cannot end
    // the header's quoted string early.
    std::string out;
    for (const unsigned char c : name) {
        if (is_plain(c))
            out += char(c);
        else if (out.empty() || out.back() != '_')
            out += '_';
    }
    return out;
}

} // namespace

std::string attachment_header(const std::string& name)
{
    return "attachment; filename=\"" + plain_name(name) + "\"; filename*=UTF-8''" + percent_encoded(name);
}
