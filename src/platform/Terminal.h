// Whether a standard stream is read by a person on a terminal, and whether
// that terminal shows UTF-8: output printed there may be made readable,
// while output into a file or a pipe keeps the program's own Shift_JIS bytes.
#pragma once

// The standard streams a terminal may show, by their numbers.
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// fd: STANDARD_OUTPUT or STANDARD_ERROR.  On Windows a terminal is a
// console.
bool is_terminal(int fd);

// A terminal, and the locale (LC_ALL, else LC_CTYPE, else LANG, the first
// that is set and not empty) names the UTF-8 character set; on Windows a
// console whose output code page is UTF-8 (65001; a Japanese console's
// own, 932, shows Shift_JIS).
bool is_utf8_terminal(int fd);
