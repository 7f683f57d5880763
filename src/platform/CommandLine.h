// The program's arguments as it reads them.  On Windows they are taken
// from the wide command line and given in UTF-8, so that no character is
// lost whatever the system's code page (a file name given there opens
// through open_file, a value is read as UTF-8 is); elsewhere they are argv
// as it is.
#pragma once

#include <string>
#include <vector>

// The first is the program's own name.
std::vector<std::string> command_line_arguments(int argc, char** argv);
