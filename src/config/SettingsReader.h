// The settings file reader and the key handler: settings files (or their
// text) and key/value pairs applied to a run's settings, in the order they
// are met, as the command line and the web page give them, by the key
// table (config/KeyTable.h).
#pragma once

#include <string>
#include <vector>

#include "config/RunSettings.h"
#include "imex/GAimex.h"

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

// Reads the log file at path into the run, as its import key does.
LogImport import_log_file(RunSettings& run, const LogFormat& format, const char* path);

// Reads the bytes of an uploaded build log of the given format into the
// run, as an import key reads a log file: the same size limit and
// decoding, the same advice; `name` names it in messages.
LogImport import_log_text(RunSettings& run, const LogFormat& format, std::string bytes, const char* name);

// The values of a key as settings file lines would write them, so that
// reading them back sets the same: one for most keys, one per skill line or
// stat for ignored_xien and ignored_stat, none for a key that sets nothing
// now (an import, an opt_random_seed not given).  Shift_JIS, like every
// text of the settings.
std::vector<std::string> setting_values(const RunSettings& run, const std::string& key);
