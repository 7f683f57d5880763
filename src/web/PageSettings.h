// The settings of one run as a page sends them: the lines of a settings
// file (and, to start from a plan, the bytes of a build log), read by the
// same reader, key table, advice and validation as the command line's.
// What the reader says comes back as JSON (UTF-8) for the page to show
// next to the field each message concerns.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

#include "config/RunSettings.h"
#include "imex/GAimex.h"
#include "run/ValidSettings.h"

// The name the page's own settings have in messages.
extern const char PAGE_SETTINGS_NAME[];

// A log the page sent: its bytes, its file name and its format.
struct UploadedLog {
    std::string bytes;
    std::string name;
    const LogFormat* format = &native_log_format();
};

class PageSettings {
public:
    // The defaults, as a run without settings has them.
    PageSettings();
    PageSettings(const PageSettings&) = delete;
    PageSettings& operator=(const PageSettings&) = delete;

    // Imports the log, as an import key at this point would.
    LogImport import(const UploadedLog& log);
    // Applies the lines of a settings file; `name` names it in messages.
    void read(const std::string& text, const char* name = PAGE_SETTINGS_NAME);
    // The checks of several settings at once, once all are read.
    void advise();
    Validation<ValidSettings> validate() const;

    // The diagnostics so far: [{"key", "file", "line", "text"}], at most
    // DIAGNOSTICS_SHOWN of them.
    nlohmann::ordered_json diagnostics() const;
    // Every key of the key table (but the file keys) with its values now:
    // {"chara": ["0"], "ignored_xien": ["火炎系", …], …}.
    nlohmann::ordered_json values() const;

    static constexpr size_t DIAGNOSTICS_SHOWN = 200;

    std::unique_ptr<CGAparam> param = std::make_unique<CGAparam>();
    std::unique_ptr<CGAunit> input = std::make_unique<CGAunit>();
    RunSettings run{*param, *input};
};

// A refusal as the page shows it: {"key", "message", "accepted"}.
nlohmann::ordered_json refusal_json(const Refusal& refusal);

// Diagnostics as the page shows them: [{"key", "file", "line", "text"}],
// at most `limit` of them.
nlohmann::ordered_json diagnostics_json(const std::vector<Diagnostic>& list, size_t limit);
