/*
 * Supplies the tail of the help text for POSIX systems, as one string constant that the caller
 * must not free.
 */
#include "platform/SystemHelp.h"

const char* system_help()
{
    // A stop by signal gives 128 plus its number: SIGINT is 2, so 130; SIGTERM is 15, so 143.
    return "Ctrl-C (or SIGTERM, SIGHUP) stops the search and prints the best plan\n"
           "found so far.\n"
           "\n"
           "Exit status:\n"
           "  0        the plan was reported (also after ga_time_limit)\n"
           "  1        an export or the standard output could not be written\n"
           "  2        the settings were refused\n"
           "  3        the memory or a thread the run needed could not be had\n"
           "  128+N    stopped by signal N (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP)\n"
           "  255      a settings file could not be read (or is over 1 MiB)\n"
           "With --serve: 128+N when stopped by signal N, 1 when the port cannot be\n"
           "had, 2 for a bad port.\n"
           "\n"
           "Every key is described in README.md.\n";
}
