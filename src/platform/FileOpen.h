// The files a player names (settings files, build logs) are opened here,
// so that a name works whatever its characters.  Elsewhere a name is the
// file system's own bytes; on Windows the file system spells names in
// UTF-16, and the program's spelling of one (UTF-8 from the command line,
// Shift_JIS from a settings file) is turned into it.
#pragma once

#include <cstdio>
#include <string>

// As std::fopen; mode is one of fopen's ("rb", "wb", ...).
std::FILE* open_file(const char* name, const char* mode);

// The folder relative names are read against, as the program spells
// names (on Windows UTF-8); empty when it cannot be told.
std::string current_folder();

// Whether a name is relative to the current folder (on Windows, neither
// from a drive's root nor a share's).
bool is_relative_name(const char* name);
