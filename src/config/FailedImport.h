// An import key whose log gave no plan: why, in the player's terms.  A run
// with one is refused once every setting is read, since the search would
// otherwise plan something else than the player asked for.
#pragma once

#include "config/RunSettings.h"
#include "imex/GAimex.h"

// What to tell of the import of `path` (as the key was given) with the
// format `format`, which found `found`: the folder the name was looked for
// in, and the likely causes (a file beside the settings file being read,
// the other formats that read the log, a report cut at the size limit).
FailedImport failed_import(const RunSettings& run, const LogFormat& format, const char* path, const LogImport& found);

// The same for a log a page sent, which has no folder.
FailedImport failed_upload(const LogFormat& format, const std::string& bytes, const char* name);
