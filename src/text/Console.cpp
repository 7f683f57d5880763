#include "text/Console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/Terminal.h"
#include "text/Formatted.h"

namespace {

struct ConsoleState {
    bool held = false;
    bool failed = false;
    OutputEncoding output = OutputEncoding::sjis;
    OutputEncoding error = OutputEncoding::sjis;
    std::string pending;
    std::string pending_error;
};

ConsoleState& state()
{
    static ConsoleState console;
    return console;
}

void write(std::FILE* stream, const std::string& bytes)
{
    // Only a short write to standard output is recorded; one to standard error changes nothing.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() && stream == stdout)
        state().failed = true;
}

void print(std::FILE* stream, const std::string& text)
{
    const OutputEncoding encoding = stream == stdout ? state().output : state().error;
    if (encoding == OutputEncoding::utf8)
        write(stream, sjis_to_utf8(text));
    else
        write(stream, text);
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
    // Set before the printing below, because print reads the encodings from the state.
    console.output = output;
    console.error = error;
    console.held = false;
    print(stdout, console.pending);
    print(stderr, console.pending_error);
    console.pending.clear();
    console.pending_error.clear();
}

bool console_output_failed()
{
    // Buffered bytes may meet a full disk only when they are flushed, so the flags are read
    // afterwards.
    console_flush();
    return state().failed || std::ferror(stdout) != 0;
}
