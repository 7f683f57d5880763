// What a page sends to read, check, run or compare settings: the lines of
// a settings file (the form's, or a file the player chose), and possibly a
// build log to start from.  Read in the command line's order: the log
// first, as an import at the top of a settings file, then the lines, which
// override what the log set.
#pragma once

#include <memory>
#include <string>

#include "web/PageSettings.h"

struct PageInput {
    std::string settings;
    std::string settings_name;  // the file's name; empty for the form's own lines
    bool has_log = false;
    UploadedLog log;
};

std::unique_ptr<PageSettings> read_page_settings(const PageInput& input);
