/*
 * Converts input text from UTF-8 or UTF-16 to Shift_JIS, converts Shift_JIS back to UTF-8 for
 * printing, and makes values fit to show in messages. Input is scanned to its end before any of it
 * is replaced; UTF-16 is first rewritten as marked UTF-8 and then takes the same path. The code
 * here finds where characters start and end, while the functions of platform/Cp932.h map them.
 * Nothing is kept between calls: a conversion returns the lines where it wrote '?', for
 * warn_replaced_characters to print.
 */
#include "text/Encoding.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/Cp932.h"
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
    // The lead byte narrows the range of the second byte only; later bytes need just be
    // continuations. After E0 it starts at A0, since E0 9F BF would spell U+07FF, which fits in
    // two bytes.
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
        // The bytes before the end have passed by now, so a text ending in E3 81 gives -1, but one
        // ending in E3 41 gives 0.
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
        // The cut character stays out of length: E3 81 82 E3 81 is valid with length 3. Without
        // cut_at_end the same -1 makes the text invalid.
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

// UTF-8 form of a code point.
void append_utf8(uint32_t code, std::string& out)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+3042 gives E3 81 82: the top 4 bits, then 6 and 6.
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool is_high_surrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-16 with its byte-order mark (what Notepad saves as "Unicode") as
// UTF-8.  A code unit that is no UTF-16 (a lone surrogate) becomes U+FFFD;
// so does a character cut off by the end of the text (a last odd byte is a
// piece of its own), unless cut_at_end, when it is dropped.
std::string utf16_to_utf8(const std::string& text, bool little_endian, bool cut_at_end)
{
    const auto unit_at = [&](size_t at) {
        const uint32_t first = static_cast<unsigned char>(text[at]);
        const uint32_t second = static_cast<unsigned char>(text[at + 1]);
        return little_endian ? first | second << 8 : first << 8 | second;
    };
    std::string out;
    out.reserve(text.size());
    size_t at = 2;
    while (at < text.size()) {
        const size_t left = text.size() - at;
        const uint32_t unit = left >= 2 ? unit_at(at) : 0;
        const bool cut = left < 2 || (is_high_surrogate(unit) && left < 4);
        if (cut && cut_at_end)
            break;
        // A high surrogate that is not cut has four bytes left, so the second unit can be read.
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (!cut && is_high_surrogate(unit) && is_low_surrogate(unit_at(at + 2))) {
            append_utf8(0x10000 + ((unit - 0xD800) << 10) + (unit_at(at + 2) - 0xDC00), out);
            at += 4;
        } else {
            append_utf8(cut || is_high_surrogate(unit) || is_low_surrogate(unit) ? 0xFFFD : unit, out);
            // A lone surrogate uses up two bytes only, so the unit after it is read on its own; a
            // last odd byte uses up one.
            at += std::min<size_t>(2, left);
        }
    }
    return out;
}

} // namespace

// Lead bytes 0x81-0x9F and 0xE0-0xFC take a second byte.
size_t sjis_length(const std::string& text, size_t at)
{
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return lead && at + 1 < text.size() ? 2 : 1;
}

bool has_utf16_mark(const std::string& text)
{
    return text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0;
}

InputConversion utf8_input_to_sjis(std::string& text, bool cut_at_end)
{
    if (has_utf16_mark(text)) {
        // The UTF-8 mark makes the second call convert even pure ASCII, and as the text no longer
        // begins with a UTF-16 mark, the recursion ends there.
        text = UTF8_BOM + utf16_to_utf8(text, text[0] == '\xFF', cut_at_end);
        InputConversion result = utf8_input_to_sjis(text, cut_at_end);
        result.converted = true;
        return result;
    }
    InputConversion result;
    const bool bom = text.compare(0, 3, UTF8_BOM) == 0;
    const std::string body = bom ? text.substr(3) : text;
    const Utf8Scan scan = scan_utf8(body, cut_at_end);
    // Text is still untouched here, so input that is not valid UTF-8 keeps its mark as well.
    if (!scan.valid || !(bom || scan.non_ascii))
        return result;
    std::string out;
    out.reserve(scan.length);
    int line = 1;
    for (size_t at = 0; at < scan.length;) {
        // The scan accepted each character before scan.length, so this is at least 1 and the loop
        // moves on.
        const size_t n = size_t(sequence_length(body, at));
        if (n == 1) {
            out += body[at];
        } else if (!append_cp932_of_utf8(body.data() + at, n, out)) {
            out += '?';
            // One entry per character, in ascending order: a line with three of them is listed
            // three times in a row.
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
        if (append_utf8_of_cp932(text.data() + at, n, out)) {
            at += n;
        } else {
            out += '?';
            // Only one byte is given up, so the byte after a refused lead byte is read again as a
            // character of its own and a line end there is not swallowed.
            at++;
        }
    }
    return out;
}

// An unknown name leaves encoding as it was; name must not be null.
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
        // Bytes from 0x80 on pass, and no second byte of a Shift_JIS character is below 0x40 or
        // equal to 0x7f, so characters stay whole. Byte 0x1b becomes the four characters \x1b.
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
    // Lines count from 1, so 0 matches none; comparing with the last warned line is enough because
    // equal lines are adjacent.
    int warned = 0;
    for (int line : conversion.replaced_lines) {
        if (line == warned)
            continue;
        console_printf("warning : Shift_JISにない文字を?に置き換えます : %s (%d行目)\n", display_name(source).c_str(),
                       line);
        warned = line;
    }
}
