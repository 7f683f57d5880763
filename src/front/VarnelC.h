// The program's entry and its command line.
#pragma once

// One whole run; returns the exit status.
int varnel_main(int argc, char** argv);
