/*
 * Converts names to UTF-16 for the wide runtime calls and the current folder back to UTF-8.
 */
#include "platform/FileOpen.h"

#include <cstdlib>
#include <cwchar>
#include <string>

#include <direct.h>

#include "platform/WideName.h"

std::FILE* open_file(const char* name, const char* mode)
{
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(wide_name(name).c_str(), wide_mode.c_str());
}

std::string current_folder()
{
    // Given no buffer, _wgetcwd allocates one, which must be released with free.
    wchar_t* folder = _wgetcwd(nullptr, 0);
    if (!folder)
        return "";
    const std::string utf8 = utf8_of_wide(folder, std::wcslen(folder));
    std::free(folder);
    return utf8;
}

// C:\..., \\server\share and \... are not relative; C:name is, on the drive's own folder.
bool is_relative_name(const char* name)
{
    // Each test guards the next, so a short name is not read past its end.
    const bool drive_root = name[0] != '\0' && name[1] == ':' && (name[2] == '\\' || name[2] == '/');
    return !drive_root && name[0] != '\\' && name[0] != '/';
}
