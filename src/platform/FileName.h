// Names the system cannot give a file, known before anything is written.
// On Windows: the names of devices (CON, NUL, COM1, ...: a file so named
// is the device, whatever its extension), the characters no name may hold
// (< > : " | ? * and control characters; a colon only after a drive
// letter), and bytes that spell no character, neither in UTF-8 (the
// command line's spelling) nor in Shift_JIS (a settings file's).  A name
// is checked as the wide API takes it, so that the second byte of a
// Shift_JIS character is never mistaken for one of those characters.
// Elsewhere a name is its bytes and every name can be given.
#pragma once

#include <string>

enum class NameProblem { none, device_name, reserved_character, no_characters };

struct NameCheck {
    NameProblem problem = NameProblem::none;
    // The device name or the character (UTF-8; a control character as
    // itself), for the message.
    std::string part;
};

NameCheck check_file_name(const char* path);
