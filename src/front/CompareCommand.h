// varnel --compare [--format-a F] [--format-b F] [--history LOG
// [--format-history F]] A B [-c FILE | KEY VALUE] ...: two plans, each read
// from a build log of any format (found from its content unless forced),
// evaluated as opt_evaluate_only evaluates an imported plan under the
// settings given, and printed side by side (run/PlanComparison.h); a plan
// that continues an earlier log goes on from the other plan's state, or
// from the state of the log --history names; export_html and export_json
// write the comparison's page and document.
#pragma once

#include <functional>
#include <string>

#include "config/RunSettings.h"
#include "imex/LogFormat.h"

struct CompareArguments {
    std::string plans[2];                             // the logs of plan A and plan B
    const LogFormat* forced[2] = {nullptr, nullptr};  // the format named for each log; null: found from its content
    std::string history;                              // the log the plans continue (--history); empty: none
    const LogFormat* history_format = nullptr;        // --format-history; null: found from its content
    int plan_positions[2] = {0, 0};                   // of the logs among the arguments
    int pairs_from = 0;                               // the first argument of the settings' pairs
};

// Takes apart what follows --compare; false with the problem told.
bool parse_compare_arguments(int argc, char** argv, CompareArguments& arguments, std::string& problem);

// How the command line reads the settings of each plan around its log:
// before it, VarnelC.cfg when no -c is given; after it, the pairs.  Each
// is false when a settings file could not be read.  release_console: the
// console's output goes out in the encoding the settings chose (null:
// none could be read).
struct PlanReading {
    std::function<bool(RunSettings&)> before_log;
    std::function<bool(RunSettings&)> after_log;
    std::function<void(const RunOutputs*)> release_console;
};

enum class CompareEnd { reported, write_failed, refused, unreadable };

// Reads, evaluates, prints and exports the comparison.
CompareEnd compare_command(const CompareArguments& arguments, const PlanReading& reading);
