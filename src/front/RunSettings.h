// What the settings files and command-line pairs of one run set: the
// settings record, the plan an import put into the input build, and what
// the run prints and writes besides its search.
#pragma once

#include <string>
#include <vector>

#include "platform/FileIdentity.h"
#include "text/Encoding.h"
#include "unit/GAunit.h"

struct RunOutputs {
    // export_oresim, export_saibunpai, export_talessimu; empty = not asked for.
    std::string export_path[3];
    OutputEncoding encoding = OutputEncoding::sjis;
    // The last value of output_encoding that names no encoding; empty = none.
    std::string bad_encoding;
};

struct RunSettings {
    CGAparam& param;
    CGAunit& input;
    bool imported = false;  // a build log could be read into the input build
    RunOutputs outputs;
    // The files read so far (settings files, imported logs), which no
    // export may replace.
    std::vector<FileIdentity> inputs;

    RunSettings(CGAparam& param, CGAunit& input) : param(param), input(input) {}
};
