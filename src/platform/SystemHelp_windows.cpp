/*
 * Supplies the tail of the help text for Windows, as one string constant that the caller must not
 * free.
 */
#include "platform/SystemHelp.h"

const char* system_help()
{
    // Print this as data, since %ERRORLEVEL% in a printf format would be read as a conversion. 149
    // is 128 + 21, the number of SIGBREAK.
    return "Ctrl-C, Ctrl-Break or closing the console window stops the search and\n"
           "prints the best plan found so far (and writes the exports).\n"
           "\n"
           "Exit status (%ERRORLEVEL% in cmd):\n"
           "  0        the plan was reported (also after ga_time_limit)\n"
           "  1        an export or the standard output could not be written\n"
           "  2        the settings were refused\n"
           "  3        the memory or a thread the run needed could not be had\n"
           "  130      stopped by Ctrl-C (149 Ctrl-Break, 129 the window closed,\n"
           "           143 logoff or shutdown)\n"
           "  -1       a settings file could not be read (or is over 1 MiB)\n"
           "With --serve: 130 (or 149) when Ctrl-C (or Ctrl-Break) ended it, 1 when\n"
           "the port cannot be had, 2 for a bad port.\n"
           "\n"
           "Every key is described in README.txt, beside varnel.exe.\n";
}
