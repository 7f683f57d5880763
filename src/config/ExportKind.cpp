/*
 * Lists the export choices in a fixed order, built on first use: the other log formats, the native
 * one, then the page and the document.
 */
#include "config/ExportKind.h"

namespace {

std::vector<ExportKind> all_export_kinds()
{
    std::vector<ExportKind> kinds;
    const LogFormat& native = native_log_format();
    for (const LogFormat& format : log_formats()) {
        // Matched by address, not by key: a native format that were a copy would be listed twice.
        if (&format != &native)
            kinds.push_back({format.export_key, ExportContent::log, &format});
    }
    kinds.push_back({native.export_key, ExportContent::log, &native});
    kinds.push_back({"export_html", ExportContent::page});
    kinds.push_back({"export_json", ExportContent::document});
    return kinds;
}

} // namespace

const std::vector<ExportKind>& export_kinds()
{
    static const std::vector<ExportKind> kinds = all_export_kinds();
    return kinds;
}
