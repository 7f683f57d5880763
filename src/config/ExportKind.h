// The files a run can write besides its report, one export key each: the
// build logs in every format, the report page and the plan document.
#pragma once

#include <string>
#include <vector>

#include "imex/LogFormat.h"

enum class ExportContent { log, page, document };

struct ExportKind {
    std::string key;                 // export_oresim ... export_json
    ExportContent content;
    const LogFormat* log = nullptr;  // the format of a log; null for the page and the document
};

// Every export, in the order a run writes them, as it always has: the
// other simulators' logs, the native report, the page, the document.
const std::vector<ExportKind>& export_kinds();
