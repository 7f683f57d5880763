#include "platform/ConsoleWrite.h"

#include <io.h>
#include <windows.h>

#include <algorithm>

namespace {

// The console takes texts of any length in one call on current Windows;
// older ones refuse very long ones, so a long text (a report is a few
// kilobytes) goes in pieces that end with a line.
constexpr size_t PIECE_UNITS = 8192;

std::wstring wide_text(const std::string& text, ConsoleBytes bytes)
{
    if (text.empty())
        return std::wstring();
    const UINT code_page = bytes == ConsoleBytes::utf8 ? CP_UTF8 : 932;
    const int units = MultiByteToWideChar(code_page, 0, text.data(), int(text.size()), nullptr, 0);
    if (units <= 0)
        return std::wstring();
    std::wstring wide(size_t(units), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), int(text.size()), &wide[0], units);
    return wide;
}

// Where the piece beginning at `at` ends: after its last line feed, else
// before a character's second half is cut off.
size_t piece_end(const std::wstring& wide, size_t at)
{
    const size_t limit = std::min(wide.size(), at + PIECE_UNITS);
    if (limit == wide.size())
        return limit;
    const size_t feed = wide.rfind(L'\n', limit - 1);
    if (feed != std::wstring::npos && feed >= at)
        return feed + 1;
    return IS_HIGH_SURROGATE(wide[limit - 1]) ? limit - 1 : limit;
}

} // namespace

bool write_console_text(int fd, const std::string& text, ConsoleBytes bytes)
{
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    const std::wstring wide = wide_text(text, bytes);
    for (size_t at = 0; at < wide.size();) {
        const size_t end = piece_end(wide, at);
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + at, DWORD(end - at), &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return true;
}
