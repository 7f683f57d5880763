// The program works in Shift_JIS (code page 932), the encoding of the game's
// players on Windows and of the other simulators' logs.  Players on UTF-8
// terminals and editors write settings and logs in UTF-8; such text is
// converted to Shift_JIS before it is read, and the output can be converted
// to UTF-8 as it is printed.
#pragma once

#include <string>
#include <vector>

enum class OutputEncoding { sjis, utf8 };

// The names output_encoding accepts, in any case: sjis, shift_jis,
// shift-jis, cp932; utf8, utf-8.  False for any other name.
bool parse_encoding_name(const char* name, OutputEncoding& encoding);

// What became of a text offered to utf8_input_to_sjis.
struct InputConversion {
    bool converted = false;
    // 1-based line of every character that has no Shift_JIS form and was
    // replaced by '?'.
    std::vector<int> replaced_lines;
};

// Converts text in place from UTF-8 to Shift_JIS when it is UTF-8: valid
// UTF-8 holding a byte above 0x7f, or beginning with the UTF-8 byte-order
// mark (which is dropped); and from UTF-16 when it begins with a UTF-16
// byte-order mark (little or big endian).  Any other text is left as it
// is: it is taken as Shift_JIS.  With cut_at_end, the text is the first part of a longer file,
// so a character cut off by its end is dropped instead of making the text
// invalid.
InputConversion utf8_input_to_sjis(std::string& text, bool cut_at_end = false);

// Whether the text begins with a UTF-16 byte-order mark.
bool has_utf16_mark(const std::string& text);

// The length of the Shift_JIS character starting at text[at]: 2 after a
// lead byte unless the text ends there, else 1.
size_t sjis_length(const std::string& text, size_t at);

// Shift_JIS to UTF-8, for printing; a byte that is no Shift_JIS becomes '?'.
std::string sjis_to_utf8(const std::string& text);

// A value as messages show it: control bytes (below 0x20 but the tab, and
// 0x7f) become \xHH, so that a file name or a setting echoed in a message
// can never move the cursor, clear the screen or retitle the terminal.
std::string printable(const std::string& text);

// A file name as messages show it: the program's texts are Shift_JIS, so a
// name the file system spells in UTF-8 is shown in its Shift_JIS form (and
// printed back in UTF-8 when the output is UTF-8), and printable.
std::string display_name(const char* path);

// Prints the warning lines for the characters a conversion replaced, one
// per line of the text however many it holds; source names the file the
// text came from.
void warn_replaced_characters(const InputConversion& conversion, const char* source);
