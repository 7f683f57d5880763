// Windows only: between the program's spelling of texts and names (bytes:
// UTF-8 or Shift_JIS) and the UTF-16 of the Windows API.
#pragma once

#include <string>

// A name as the wide API takes it.  A name that is valid UTF-8 is read as
// UTF-8 (what the command line gives), any other as Shift_JIS (what a
// settings file gives): the rule by which the program reads all its input.
std::wstring wide_name(const char* name);

// Whether the name spells characters by that rule: valid UTF-8, or valid
// Shift_JIS (wide_name makes something of any bytes).
bool spells_characters(const char* name);

// UTF-16 as UTF-8 (a lone surrogate becomes U+FFFD).
std::string utf8_of_wide(const wchar_t* text, size_t length);
