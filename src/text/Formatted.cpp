/*
 * Formats in two passes, one to measure the text and one to write it.
 */
#include "text/Formatted.h"

#include <cstdio>
#include <vector>

std::string formatted_list(const char* format, va_list args)
{
    va_list again;
    // Measuring uses up a va_list, so it gets a copy and args stays fresh for the second pass.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    // A formatting error gives an empty string too.
    if (length <= 0)
        return std::string();
    std::vector<char> buffer(size_t(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), size_t(length));
}

std::string formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatted_list(format, args);
    va_end(args);
    return text;
}
