// The program's entry, its command line and the settings file reader with the
// key table.
#pragma once

#include "front/RunSettings.h"

// Reads one settings file and applies its pairs in file order.  Prints the
// error line and returns false when the file cannot be opened.
bool read_config(RunSettings& run, const char* file);

// Applies one key/value pair; keys not in the key table are ignored.
void set_param(RunSettings& run, const char* key, const char* value);

// Keys whose value names a file; such values are used as they are spelled.
bool is_file_key(const char* key);

// One whole run; returns the exit status.
int varnel_main(int argc, char** argv);
