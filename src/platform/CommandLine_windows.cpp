/*
 * Splits the wide command line and converts each argument to UTF-8.
 */
#include "platform/CommandLine.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

#include "platform/WideName.h"

std::vector<std::string> command_line_arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // If splitting fails, argv is used in the system's own code page.
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; i++)
        arguments.push_back(utf8_of_wide(wide[i], std::wcslen(wide[i])));
    // The pointers and their strings are one block, released by one call.
    LocalFree(wide);
    return arguments;
}
