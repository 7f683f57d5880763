#include "text/Console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/ConsoleWrite.h"
#include "platform/Terminal.h"
#include "text/Formatted.h"

namespace {

struct ConsoleState {
    bool held = false;
    bool failed = false;
    OutputEncoding output = OutputEncoding::sjis;
    OutputEncoding error = OutputEncoding::sjis;
    // Whether standard output and standard error are terminals, which get
    // every text whole and at once; files and pipes get it through the C
    // runtime's buffer.
    bool terminal_output = false;
    bool terminal_error = false;
    std::string pending;
    std::string pending_error;
};

ConsoleState& state()
{
    static ConsoleState console;
    return console;
}

bool write_stream(std::FILE* stream, const std::string& bytes, OutputEncoding encoding)
{
    const bool to_output = stream == stdout;
    if (to_output ? state().terminal_output : state().terminal_error)
        return write_console_text(to_output ? 1 : 2, bytes,
                                  encoding == OutputEncoding::utf8 ? ConsoleBytes::utf8 : ConsoleBytes::sjis);
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

void print(std::FILE* stream, const std::string& text)
{
    if (text.empty())
        return;
    const OutputEncoding encoding = stream == stdout ? state().output : state().error;
    const bool written = write_stream(stream, encoding == OutputEncoding::utf8 ? sjis_to_utf8(text) : text, encoding);
    if (!written && stream == stdout)
        state().failed = true;
}

void emit(std::FILE* stream, std::string& pending, const std::string& text)
{
    if (state().held)
        pending += text;
    else
        print(stream, text);
}

} // namespace

void console_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatted_list(format, args);
    va_end(args);
    emit(stdout, state().pending, text);
}

void console_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatted_list(format, args);
    va_end(args);
    emit(stderr, state().pending_error, text);
}

void console_notice(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatted_list(format, args);
    va_end(args);
    emit(stdout, state().pending, text);
    if (!is_terminal(STANDARD_OUTPUT))
        emit(stderr, state().pending_error, text);
}

std::string console_error_bytes(const std::string& text)
{
    return state().error == OutputEncoding::utf8 ? sjis_to_utf8(text) : text;
}

void console_flush()
{
    if (std::fflush(stdout) != 0)
        state().failed = true;
}

void console_hold()
{
    state().held = true;
}

void console_release(OutputEncoding output, OutputEncoding error)
{
    ConsoleState& console = state();
    console.output = output;
    console.error = error;
    console_flush();
    std::fflush(stderr);
    console.terminal_output = is_terminal(1);
    console.terminal_error = is_terminal(2);
    console.held = false;
    // The banner before what is said on standard error, also where both
    // streams go into one file.
    print(stdout, console.pending);
    console_flush();
    print(stderr, console.pending_error);
    console.pending.clear();
    console.pending_error.clear();
}

bool console_output_failed()
{
    console_flush();
    return state().failed || std::ferror(stdout) != 0;
}
