#include "platform/Terminal.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

// The character set part of a locale name such as ja_JP.UTF-8 or
// en_US.utf8, compared without case and hyphens.
bool names_utf8(const char* locale)
{
    std::string folded;
    for (const char* p = locale; *p; ++p) {
        if (*p != '-')
            folded += char(std::tolower(static_cast<unsigned char>(*p)));
    }
    return folded.find("utf8") != std::string::npos;
}

const char* effective_locale()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "";
}

} // namespace

bool is_terminal(int fd)
{
    return isatty(fd) == 1;
}

bool is_utf8_terminal(int fd)
{
    return is_terminal(fd) && names_utf8(effective_locale());
}
