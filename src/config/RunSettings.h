// What the settings files and command-line pairs of one run set: the
// settings record, the plan an import put into the input build, and what
// the run prints and writes besides its search.
#pragma once

#include <bitset>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/Diagnostics.h"
#include "platform/FileIdentity.h"
#include "text/Encoding.h"
#include "unit/GAunit.h"

struct RunOutputs {
    // The path each export key (config/ExportKind.h) names, by key; a key
    // not given has none.
    std::map<std::string, std::string> export_path;
    OutputEncoding encoding = OutputEncoding::sjis;
    bool encoding_given = false;  // else the encoding follows the terminal
    // The last value of output_encoding that names no encoding; empty = none.
    std::string bad_encoding;
};

// An import that gave no plan: its file could not be read, or nothing of
// its format was found in it.  The run is refused once every setting is
// read, with what the player needs to mend it.
struct FailedImport {
    std::string key;       // import_varnel, ...
    std::string name;      // the file as messages show it
    bool opened = false;   // the file could be read, but held no band
    std::vector<std::string> causes;  // the folder looked in and the likely causes, one line each
};

// The plan the imports read, as a start state for init_from_import: the
// input build as the last import that read settings left it (or, when
// every import read only its plan, as the last import left it), the levels
// the imports named so far, and the last level of that import's plan.
struct ImportedPlan {
    bool present = false;
    bool read_settings = false;
    std::string key;
    std::string name;
    uint32_t genom[LEVEL_NUM] = {};
    std::bitset<LEVEL_NUM> named;
    int last_level = 0;
};

struct RunSettings {
    CGAparam& param;
    CGAunit& input;
    bool imported = false;  // a build log could be read into the input build
    bool evaluate_only = false;  // opt_evaluate_only: report the imported plan without a search
    // import_settings: an import reads the settings its log carries
    // (character, style, level, random rate, targets) besides its plan.
    bool import_settings = true;
    // init_from_import: the start state is the end of the imported plan;
    // the init_ keys given after it (by their key) override what it takes.
    bool init_from_import = false;
    std::set<std::string> init_given_after;
    ImportedPlan imported_plan;
    // In a comparison: the plan whose levels before this one's first band
    // are the character's road so far (the other plan, or the log given as
    // the history), read as a plan only and ending at the level before that
    // band; init_from_import continues it in place of the imports.
    std::optional<ImportedPlan> continued_plan;
    std::bitset<LEVEL_NUM> imported_levels;  // the levels some import's bands named
    std::vector<FailedImport> failed_imports;
    // The settings file being read, as its name was given (empty for the
    // command line), so that a relative name that is not found can be
    // looked for beside it.
    std::string current_path;
    RunOutputs outputs;
    // Settings a page sent may name no file: its logs arrive as uploads and
    // its results leave as downloads, so that a page can never make the
    // program read or write a path.  Each file key is refused then (see
    // refused), and what the reader would print on the console while
    // reading (characters replaced) becomes a diagnostic of its line.
    bool from_page = false;
    // The plan of a run that compares plans is the one it was given: an
    // import key among its settings would replace it, so each is skipped
    // with a diagnostic.
    bool comparing = false;
    // The pairs that may not be applied, in order: the first one refuses
    // the run.
    std::vector<Diagnostic> refused;
    // The files read so far (settings files, imported logs), which no
    // export may replace.
    std::vector<FileIdentity> inputs;

    // Where the pair being applied comes from.
    SettingSource current;
    // What the player is told about the settings read so far.
    std::vector<Diagnostic> diagnostics;
    // Where the settings that the checks after reading look at were last
    // set: "chara", "style", "stat_min_S" ... "stat_wei_A", each written
    // with the stat it really sets.
    std::map<std::string, SettingSource> set_at;
    // Each skill line banned by ignored_xien, by name, and where.
    struct Banned {
        std::string name;
        SettingSource source;
    };
    std::vector<Banned> banned_xien;

    // One piece of advice per line: the pieces of an overlong line (each
    // read as a line of its own) are not told again.
    void advise(const std::string& key, const std::string& text)
    {
        const bool same_line = !diagnostics.empty() && diagnostics.back().source.file == current.file &&
                               diagnostics.back().source.line == current.line;
        if (!same_line)
            diagnostics.push_back({key, current, text});
    }

    RunSettings(CGAparam& param, CGAunit& input) : param(param), input(input) {}
};
