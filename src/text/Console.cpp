#include "text/Console.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ConsoleState {
    bool held = false;
    OutputEncoding encoding = OutputEncoding::sjis;
    std::string pending;
};

ConsoleState& state()
{
    static ConsoleState console;
    return console;
}

void write(const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void print(const std::string& text)
{
    if (state().encoding == OutputEncoding::utf8)
        write(sjis_to_utf8(text));
    else
        write(text);
}

std::string format_text(const char* format, va_list args)
{
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    if (length <= 0)
        return std::string();
    std::vector<char> buffer(size_t(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), size_t(length));
}

} // namespace

void console_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    if (state().held)
        state().pending += text;
    else
        print(text);
}

void console_flush()
{
    std::fflush(stdout);
}

void console_hold()
{
    state().held = true;
}

void console_release(OutputEncoding encoding)
{
    ConsoleState& console = state();
    console.encoding = encoding;
    console.held = false;
    print(console.pending);
    console.pending.clear();
}
