/*
 * Copies the argc entries of argv into strings, bytes unchanged.
 */
#include "platform/CommandLine.h"

std::vector<std::string> command_line_arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}
