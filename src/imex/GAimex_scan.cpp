// The patterns of the log formats, scanned as sscanf would but with number
// fields read as clamped_atoi reads them: the same result for every number
// inside the int range and the nearest int beyond it.
#include <cctype>
#include <cstdarg>

#include "imex/GAimex.h"
#include "text/Number.h"

namespace {

bool is_blank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

const char* skip_blanks(const char* p)
{
    while (is_blank(*p))
        ++p;
    return p;
}

// A %s field: the next run of non-blank bytes, cut to what a word buffer
// holds.  Null when the text has no such run.
const char* scan_word(const char* p, char* word)
{
    p = skip_blanks(p);
    if (*p == '\0')
        return nullptr;
    int length = 0;
    for (; *p != '\0' && !is_blank(*p); ++p)
        if (length < LINE_SIZE - 1)
            word[length++] = *p;
    word[length] = '\0';
    return p;
}

// A %d field; null when no digit follows the optional sign.
const char* scan_number(const char* p, int* value)
{
    const char* end = nullptr;
    const int number = clamped_atoi(p, &end);
    if (end == p)
        return nullptr;
    *value = number;
    return end;
}

} // namespace

int scan_log(const char* text, const char* pattern, ...)
{
    va_list fields;
    va_start(fields, pattern);
    int stored = 0;
    const char* p = text;
    for (const char* f = pattern; *f != '\0' && p != nullptr; ++f) {
        if (is_blank(*f)) {
            p = skip_blanks(p);
            continue;
        }
        if (f[0] == '%' && f[1] == 'd') {
            p = scan_number(p, va_arg(fields, int*));
            stored += p != nullptr;
            ++f;
            continue;
        }
        if (f[0] == '%' && f[1] == 's') {
            p = scan_word(p, va_arg(fields, char*));
            stored += p != nullptr;
            ++f;
            continue;
        }
        if (f[0] == '%' && f[1] == '%') {
            p = skip_blanks(p);
            ++f;
        }
        p = *p == *f ? p + 1 : nullptr;
    }
    va_end(fields);
    return stored;
}
