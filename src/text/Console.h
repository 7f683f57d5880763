// Everything the program prints goes through here, so that progress shows
// while a search runs and the output can be printed in the encoding the
// player asked for.  Standard output carries the banner, the progress and
// the report; standard error carries what the program says about a run
// beyond them (why a file could not be written, how a search was stopped).
#pragma once

#include <string>

#include "text/Encoding.h"

// The formats are C99's, as glibc and mingw-w64 implement them.
void console_printf(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void console_error(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// A line on standard output that tells why a run cannot do what it was
// asked (a file that cannot be read or written): also on standard error
// when standard output is no terminal, so that a player who sent the
// output into a file still sees it.
void console_notice(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void console_flush();
// The bytes standard error gets for a text (Shift_JIS), in its encoding:
// for what is written without the console, where it cannot be called.
std::string console_error_bytes(const std::string& text);

// The output encoding is a setting, known only once the settings are read,
// yet the banner comes first: while held, output is kept back; releasing
// prints what was kept in the given encodings (of standard output and of
// standard error), and everything after it too.
void console_hold();
void console_release(OutputEncoding output, OutputEncoding error);

// Whether anything printed to standard output so far could not be written
// (a full disk, a closed pipe); flushes first.
bool console_output_failed();
