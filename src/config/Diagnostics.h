// What the program tells the player about the settings it read.  The rules
// read every mistake some way (an unknown key is ignored, an unknown name
// is index 0, a non-number is 0, any other stat letter is STAB) and that
// reading is kept, since stored settings and scripts rely on it; a
// diagnostic says what was read and what was most likely meant.  Each is a
// record, so that the console prints it as a line on standard error and a
// page can show it next to its field.
#pragma once

#include <string>
#include <vector>

// Where a setting came from: a line of a settings file, or a command-line
// argument.
struct SettingSource {
    std::string file;  // as messages show it; empty for the command line
    int line = 0;      // 1-based line of the file, or position of the argument
};

struct Diagnostic {
    std::string key;  // the setting concerned; empty when there is none
    SettingSource source;
    std::string text;  // Japanese, in the program's Shift_JIS
};

// The diagnostic as the console prints it:
// "warning : TEXT : FILE (N行目)" or "warning : TEXT : N番目の引数".
std::string diagnostic_line(const Diagnostic& diagnostic);

// How many diagnostics are told at most, then how many more there are, so
// that a file full of mistakes never floods the terminal or the page.
constexpr size_t DIAGNOSTICS_TOLD = 30;

// Prints the diagnostics on standard error, at most `limit` of them and
// then how many more there are.
void print_diagnostics(const std::vector<Diagnostic>& diagnostics, size_t limit = DIAGNOSTICS_TOLD);
