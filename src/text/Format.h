// Texts formatted as printf formats them (C99's, as glibc and mingw-w64
// implement them), of any length.
#pragma once

#include <cstdarg>
#include <string>

std::string formatted(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
std::string formatted_list(const char* format, va_list args);
