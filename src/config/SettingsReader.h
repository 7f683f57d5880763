// The settings file reader and the key handler: settings files (or their
// text) and key/value pairs applied to a run's settings, in the order they
// are met, as the command line and the web page give them.
#pragma once

#include <string>

#include "config/RunSettings.h"

// Reads one settings file and applies its pairs in file order.  Prints the
// error line and returns false when the file cannot be opened.
bool read_config(RunSettings& run, const char* file);

// Reads the lines of a settings file held in memory, as read_config reads
// a file's; `file` names it in messages.
void read_config_text(RunSettings& run, std::string text, const char* file);

// Applies one key/value pair; keys not in the key table are ignored (and
// the advice on a pair that was probably meant otherwise is added to the
// run's diagnostics).
void set_param(RunSettings& run, const char* key, const char* value);

// Keys whose value names a file; such values are used as they are spelled.
bool is_file_key(const char* key);
