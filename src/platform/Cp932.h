// Single characters between Shift_JIS (code page 932, the program's own
// encoding) and UTF-8, as glibc's iconv converts them: every build of the
// program gives the same bytes for the same text.  The text layer cuts a
// text into characters and decides what becomes of one that has no form.
#pragma once

#include <cstddef>
#include <string>

// Appends the Shift_JIS form of one UTF-8 character; false when it has
// none.  A few characters have a form only this way (〜 U+301C is 0x8160,
// whose own character is ～ U+FF5E), and the tag characters U+E0000 to
// U+E007F have an empty one.
bool append_cp932_of_utf8(const char* utf8, size_t length, std::string& out);

// Appends the UTF-8 form of one Shift_JIS character (a single byte, or a
// lead byte with its second byte); false when the bytes are no character.
bool append_utf8_of_cp932(const char* sjis, size_t length, std::string& out);
