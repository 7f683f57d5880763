// The build-log formats, one row each: what the settings keys, the exports,
// the page and its downloads know of a format is read off its row, so that
// a format is added by adding its reader and writer and its row.
#pragma once

#include <memory>
#include <string>
#include <vector>

class GAimex;

struct LogFormat {
    std::string name;          // "varnel", "oresim", ...: the format as the page names it
    std::string title;         // as the page shows it: "Varnel", "oresim", ...
    std::string import_key;    // "import_" + name
    std::string export_key;    // "export_" + name
    std::string download;      // the file among a page's results: "report", "oresim", ...
    std::string file_name;     // the name a download is saved under: "varnel-report.txt", ...
    std::string content_type;  // what a download is: "text/plain; charset=Shift_JIS"
    std::unique_ptr<GAimex> (*make)();  // the format's reader and writer
};

// Every format; the first is the program's own, the native report.
const std::vector<LogFormat>& log_formats();
const LogFormat& native_log_format();
// The format of this name; null for any other name.
const LogFormat* find_log_format(const std::string& name);
// The format whose import key this is; null for any other key.
const LogFormat* log_format_of_import_key(const std::string& key);
