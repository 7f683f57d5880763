#include "text/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <initializer_list>

#include "text/Console.h"

namespace {

const char UTF8_BOM[] = "\xEF\xBB\xBF";

bool is_continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence starting at text[at], 0 when it
// is malformed, or -1 when it is well-formed so far but cut by the end.
int sequence_length(const std::string& text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    int length;
    unsigned char second_low = 0x80, second_high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        second_low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        second_high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        second_low = lead == 0xF0 ? 0x90 : 0x80;
        second_high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (int k = 1; k < length; k++) {
        if (at + k >= text.size())
            return -1;
        const unsigned char c = static_cast<unsigned char>(text[at + k]);
        const bool fits = k == 1 ? c >= second_low && c <= second_high : is_continuation(c);
        if (!fits)
            return 0;
    }
    return length;
}

struct Utf8Scan {
    bool valid = true;
    bool non_ascii = false;
    size_t length = 0;  // the bytes to convert: all, or all but a cut last character
};

Utf8Scan scan_utf8(const std::string& text, bool cut_at_end)
{
    Utf8Scan scan;
    while (scan.length < text.size()) {
        const int length = sequence_length(text, scan.length);
        if (length == -1 && cut_at_end)
            break;
        if (length <= 0) {
            scan.valid = false;
            break;
        }
        scan.non_ascii = scan.non_ascii || length > 1;
        scan.length += size_t(length);
    }
    return scan;
}

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts one piece; false when it has no form in the target encoding.
    bool convert(const char* in, size_t length, std::string& out)
    {
        char buffer[64];
        char* src = const_cast<char*>(in);
        char* dst = buffer;
        size_t in_left = length;
        size_t out_left = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        const size_t done = iconv(m_cd, &src, &in_left, &dst, &out_left);
        if (done == size_t(-1) || in_left != 0)
            return false;
        out.append(buffer, size_t(dst - buffer));
        return true;
    }

private:
    iconv_t m_cd;
};

// Length of the Shift_JIS character starting at text[at]: lead bytes 0x81-0x9F
// and 0xE0-0xFC take a second byte.
size_t sjis_length(const std::string& text, size_t at)
{
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return lead && at + 1 < text.size() ? 2 : 1;
}

} // namespace

// UTF-16 with its byte-order mark (what Notepad saves as "Unicode") as
// UTF-8; a code unit that is no UTF-16 becomes U+FFFD, and with cut_at_end
// a character cut off by the end of the text is dropped.
std::string utf16_to_utf8(const std::string& text, bool little_endian, bool cut_at_end)
{
    const iconv_t cd = iconv_open("UTF-8", little_endian ? "UTF-16LE" : "UTF-16BE");
    std::string out;
    char* src = const_cast<char*>(text.data()) + 2;
    size_t in_left = text.size() - 2;
    char buffer[4096];
    while (in_left > 0) {
        char* dst = buffer;
        size_t out_left = sizeof buffer;
        const size_t done = iconv(cd, &src, &in_left, &dst, &out_left);
        out.append(buffer, size_t(dst - buffer));
        if (done != size_t(-1) || errno == E2BIG)
            continue;
        if (errno == EINVAL && cut_at_end)
            break;
        out += "\xEF\xBF\xBD";
        const size_t skipped = std::min<size_t>(2, in_left);
        src += skipped;
        in_left -= skipped;
    }
    iconv_close(cd);
    return out;
}

bool has_utf16_mark(const std::string& text)
{
    return text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0;
}

InputConversion utf8_input_to_sjis(std::string& text, bool cut_at_end)
{
    if (has_utf16_mark(text)) {
        text = UTF8_BOM + utf16_to_utf8(text, text[0] == '\xFF', cut_at_end);
        InputConversion result = utf8_input_to_sjis(text, cut_at_end);
        result.converted = true;
        return result;
    }
    InputConversion result;
    const bool bom = text.compare(0, 3, UTF8_BOM) == 0;
    const std::string body = bom ? text.substr(3) : text;
    const Utf8Scan scan = scan_utf8(body, cut_at_end);
    if (!scan.valid || !(bom || scan.non_ascii))
        return result;
    Converter to_sjis("CP932", "UTF-8");
    std::string out;
    out.reserve(scan.length);
    int line = 1;
    for (size_t at = 0; at < scan.length;) {
        const size_t n = size_t(sequence_length(body, at));
        if (n == 1) {
            out += body[at];
        } else if (!to_sjis.convert(body.data() + at, n, out)) {
            out += '?';
            result.replaced_lines.push_back(line);
        }
        line += body[at] == '\n';
        at += n;
    }
    text.swap(out);
    result.converted = true;
    return result;
}

std::string sjis_to_utf8(const std::string& text)
{
    Converter to_utf8("UTF-8", "CP932");
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            out += char(c);
            at++;
            continue;
        }
        const size_t n = sjis_length(text, at);
        if (to_utf8.convert(text.data() + at, n, out)) {
            at += n;
        } else {
            out += '?';
            at++;
        }
    }
    return out;
}

bool parse_encoding_name(const char* name, OutputEncoding& encoding)
{
    std::string folded;
    for (const char* p = name; *p; ++p)
        folded += char(std::tolower(static_cast<unsigned char>(*p)));
    for (const char* sjis : {"sjis", "shift_jis", "shift-jis", "cp932"}) {
        if (folded == sjis) {
            encoding = OutputEncoding::sjis;
            return true;
        }
    }
    for (const char* utf8 : {"utf8", "utf-8"}) {
        if (folded == utf8) {
            encoding = OutputEncoding::utf8;
            return true;
        }
    }
    return false;
}

std::string printable(const std::string& text)
{
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

std::string display_name(const char* path)
{
    std::string name = path;
    utf8_input_to_sjis(name);
    return printable(name);
}

void warn_replaced_characters(const InputConversion& conversion, const char* source)
{
    int warned = 0;
    for (int line : conversion.replaced_lines) {
        if (line == warned)
            continue;
        console_printf("warning : Shift_JISにない文字を?に置き換えます : %s (%d行目)\n", display_name(source).c_str(),
                       line);
        warned = line;
    }
}
