// Text for a person at a terminal, written whole.  A Windows console
// converts every write on its own, so a character whose two bytes reach it
// in two writes, or a control sequence cut in two, is lost: a console is
// given each text in one call, as UTF-16, which it shows whatever its code
// page.  A terminal elsewhere takes the bytes themselves, in one write.
#pragma once

#include <string>

// The bytes of a text in the encoding it was printed in: the program's
// Shift_JIS (code page 932) or UTF-8.
enum class ConsoleBytes { sjis, utf8 };

// Writes the text to fd, a terminal (on Windows a console); false when it
// could not be written whole.
bool write_console_text(int fd, const std::string& text, ConsoleBytes bytes);
