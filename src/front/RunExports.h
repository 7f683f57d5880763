// The files the export keys ask for: the build logs, the report page and
// the plan document.  Everything that can be known of their paths is
// checked before the search (the directory exists, the path is no
// directory, it names no file the run read, no other export and not the
// file standard output or standard error goes to), so a mistake is told
// at once and never costs a search; the files are written after the
// report, each whole or not at all, each whatever became of the others.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/ExportKind.h"
#include "config/RunSettings.h"
#include "imex/GAimex.h"

class RunExports {
public:
    // Tells on standard error of every export that cannot be written.
    RunExports(const RunOutputs& outputs, const std::vector<FileIdentity>& inputs);
    // Writes every export that can be; an export that could not be written
    // gets the warning line after the report.  evaluator: the one of the
    // source's settings.
    void write(const CGAevaluator& evaluator, const LogSource& source);
    // The same with the bytes of each export made by text_of.
    void write_texts(const std::function<std::string(const ExportKind&)>& text_of);
    // Whether every export asked for was written.
    bool all_written() const { return m_all_written; }

private:
    struct Export {
        std::string path;
        const ExportKind* kind;
        bool possible;
    };
    std::vector<Export> m_exports;
    bool m_all_written = true;

    void refuse_collisions();
};
