/*
 * Builds the table of log formats once and looks rows up in it by name or by import key. The
 * lookups and the native format hand out pointers or references into that one constant table, so
 * they hold for the rest of the run.
 */
#include "imex/LogFormat.h"

#include "imex/GAimex.h"

namespace {

template <class Format>
std::unique_ptr<GAimex> make_format()
{
    return std::make_unique<Format>();
}

// Logs are the Shift_JIS bytes the writers print, as the other
// simulators read them.
const char LOG_CONTENT_TYPE[] = "text/plain; charset=Shift_JIS";

// The keys derive from name but the file name from download: "varnel" with "report" gives
// import_varnel, export_varnel and varnel-report.txt.
LogFormat row(const std::string& name, const std::string& title, const std::string& download,
              std::unique_ptr<GAimex> (*make)())
{
    return LogFormat{name,     title, "import_" + name, "export_" + name, download, "varnel-" + download + ".txt",
                     LOG_CONTENT_TYPE, make};
}

std::vector<LogFormat> all_log_formats()
{
    return {
        row("varnel", "Varnel", "report", make_format<GAimex_varnel>),
        row("oresim", "oresim", "oresim", make_format<GAimex_oresim>),
        row("saibunpai", "saibunpai", "saibunpai", make_format<GAimex_saibunpai>),
        row("talessimu", "talessimu", "talessimu", make_format<GAimex_talessimu>),
    };
}

} // namespace

const std::vector<LogFormat>& log_formats()
{
    // Built on the first call and not changed after, so row addresses stay valid.
    static const std::vector<LogFormat> formats = all_log_formats();
    return formats;
}

const LogFormat& native_log_format()
{
    // Relies on the native row standing first in all_log_formats.
    return log_formats().front();
}

const LogFormat* find_log_format(const std::string& name)
{
    for (const LogFormat& format : log_formats()) {
        if (format.name == name)
            return &format;
    }
    return nullptr;
}

const LogFormat* log_format_of_import_key(const std::string& key)
{
    for (const LogFormat& format : log_formats()) {
        if (format.import_key == key)
            return &format;
    }
    return nullptr;
}
