// What the settings files and command-line pairs of one run set: the
// settings record, the plan an import put into the input build, and what
// the run prints and writes besides its search.
#pragma once

#include <string>
#include <vector>

#include "platform/FileIdentity.h"
#include "text/Encoding.h"
#include "unit/GAunit.h"

// The files a run can write besides its report: the three other
// simulators' logs, the native report, the report page and the
// machine-readable document.
enum ExportKind { EXPORT_ORESIM, EXPORT_SAIBUNPAI, EXPORT_TALESSIMU, EXPORT_VARNEL, EXPORT_HTML, EXPORT_JSON,
                  EXPORT_KINDS };

struct RunOutputs {
    // The path of each export key, by kind; empty = not asked for.
    std::string export_path[EXPORT_KINDS];
    OutputEncoding encoding = OutputEncoding::sjis;
    // The last value of output_encoding that names no encoding; empty = none.
    std::string bad_encoding;
};

struct RunSettings {
    CGAparam& param;
    CGAunit& input;
    bool imported = false;  // a build log could be read into the input build
    bool evaluate_only = false;  // opt_evaluate_only: report the imported plan without a search
    RunOutputs outputs;
    // The files read so far (settings files, imported logs), which no
    // export may replace.
    std::vector<FileIdentity> inputs;

    RunSettings(CGAparam& param, CGAunit& input) : param(param), input(input) {}
};
