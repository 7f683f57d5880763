/*
 * Hands names to the system unchanged.
 */
#include "platform/FileOpen.h"

#include <unistd.h>

#include <climits>

std::FILE* open_file(const char* name, const char* mode)
{
    return std::fopen(name, mode);
}

std::string current_folder()
{
    char folder[PATH_MAX];
    // A folder path that does not fit the buffer also gives the empty string.
    return getcwd(folder, sizeof folder) ? folder : "";
}

bool is_relative_name(const char* name)
{
    return name[0] != '/';
}
