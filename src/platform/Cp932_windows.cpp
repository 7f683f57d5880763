#include "platform/Cp932.h"

#include <windows.h>

#include <cstdint>

#include "platform/WideName.h"

namespace {

const UINT CP932 = 932;

// Characters that glibc's iconv gives a Shift_JIS form and Windows does
// not: each is converted one way to the form of a look-alike.
struct OneWayForm {
    uint32_t code;
    const char* cp932;
};
const OneWayForm ONE_WAY_FORMS[] = {
    {0x00A2, "\x81\x91"},  // ¢ as ￠
    {0x00A3, "\x81\x92"},  // £ as ￡
    {0x00A5, "\x5C"},      // ¥ as the yen sign of JIS X 0201
    {0x00AC, "\x81\xCA"},  // ¬ as ￢
    {0x2014, "\x81\x5C"},  // — as ―
    {0x2016, "\x81\x61"},  // ‖ as ∥
    {0x203E, "\x7E"},      // ‾ as the overline of JIS X 0201
    {0x2212, "\x81\x7C"},  // − as －
    {0x301C, "\x81\x60"},  // 〜 as ～
};

// Language tags, which glibc drops.
bool is_tag_character(uint32_t code)
{
    return code >= 0xE0000 && code <= 0xE007F;
}

// The single bytes beside ASCII that are characters: the half-width
// katakana.  Windows also maps 0x80, 0xA0 and 0xFD to 0xFF to private code
// points; glibc has no character for them.
bool is_katakana_byte(char byte)
{
    const unsigned char c = static_cast<unsigned char>(byte);
    return c >= 0xA1 && c <= 0xDF;
}

uint32_t code_point(const wchar_t* units, int count)
{
    if (count == 2)
        return 0x10000 + ((uint32_t(units[0]) - 0xD800) << 10) + (uint32_t(units[1]) - 0xDC00);
    return uint32_t(units[0]);
}

bool append_one_way_form(uint32_t code, std::string& out)
{
    for (const OneWayForm& form : ONE_WAY_FORMS) {
        if (form.code == code) {
            out += form.cp932;
            return true;
        }
    }
    return false;
}

} // namespace

bool append_cp932_of_utf8(const char* utf8, size_t length, std::string& out)
{
    wchar_t units[2];
    const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, int(length), units, 2);
    if (count <= 0)
        return false;
    const uint32_t code = code_point(units, count);
    if (code < 0x80) {
        out += char(code);
        return true;
    }
    if (is_tag_character(code))
        return true;
    if (append_one_way_form(code, out))
        return true;
    char form[8];
    BOOL defaulted = FALSE;
    const int bytes =
        WideCharToMultiByte(CP932, WC_NO_BEST_FIT_CHARS, units, count, form, sizeof form, nullptr, &defaulted);
    if (bytes <= 0 || defaulted || (bytes == 1 && !is_katakana_byte(form[0])))
        return false;
    out.append(form, size_t(bytes));
    return true;
}

bool append_utf8_of_cp932(const char* sjis, size_t length, std::string& out)
{
    if (length == 1 && static_cast<unsigned char>(sjis[0]) >= 0x80 && !is_katakana_byte(sjis[0]))
        return false;
    wchar_t unit[2];
    if (MultiByteToWideChar(CP932, MB_ERR_INVALID_CHARS, sjis, int(length), unit, 2) != 1)
        return false;
    out += utf8_of_wide(unit, 1);
    return true;
}
