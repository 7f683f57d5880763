/*
 * Converts in two passes, one call to measure and one to fill; wide_name and spells_characters
 * share widen and differ in how strict the Shift_JIS fallback is.
 */
#include "platform/WideName.h"

#include <windows.h>

#include <cstring>

namespace {

// The UTF-16 of bytes in a code page; false when flags refuse them.
bool widen(UINT code_page, DWORD flags, const char* text, std::wstring& wide)
{
    const int length = int(std::strlen(text));
    // The API reports failure for a zero length, so an empty text is handled here as a success.
    if (length == 0) {
        wide.clear();
        return true;
    }
    const int units = MultiByteToWideChar(code_page, flags, text, length, nullptr, 0);
    if (units <= 0)
        return false;
    wide.resize(size_t(units));
    return MultiByteToWideChar(code_page, flags, text, length, &wide[0], units) == units;
}

} // namespace

std::wstring wide_name(const char* name)
{
    std::wstring wide;
    // UTF-8 goes first and strict: bytes 83 65 fail it, since 83 cannot begin a character, and are
    // then read in code page 932.
    if (!widen(CP_UTF8, MB_ERR_INVALID_CHARS, name, wide))
        widen(932, 0, name, wide);
    return wide;
}

bool spells_characters(const char* name)
{
    std::wstring wide;
    return widen(CP_UTF8, MB_ERR_INVALID_CHARS, name, wide) || widen(932, MB_ERR_INVALID_CHARS, name, wide);
}

std::string utf8_of_wide(const wchar_t* text, size_t length)
{
    if (length == 0)
        return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string utf8(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}
