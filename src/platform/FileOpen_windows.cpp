/*
 * Widens the mode letter by letter, which suits ASCII, and converts the name separately.
 */
#include "platform/FileOpen.h"

#include <string>

#include "platform/WideName.h"

std::FILE* open_file(const char* name, const char* mode)
{
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(wide_name(name).c_str(), wide_mode.c_str());
}
