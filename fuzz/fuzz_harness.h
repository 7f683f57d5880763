// What the fuzz harnesses share: a private working directory for the files
// an input turns into, a fresh run for every input, the driver's order of
// settings files and pairs, and the reports written after a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/RunSettings.h"
#include "imex/GAimex.h"

// Defined by the driver's caller once per process, and by each harness
// once per input.
void fuzz_setup();
void fuzz_one(const uint8_t* data, size_t size);

// One input's run: every setting at its default, an empty input build,
// nothing imported, no export asked for.  Nothing outlives it, so no input
// sees what an earlier one set.
struct FuzzRun {
    CGAparam param;
    CGAunit input;
    RunSettings settings{param, input};

    FuzzRun() = default;
    FuzzRun(const FuzzRun&) = delete;
    FuzzRun& operator=(const FuzzRun&) = delete;
};

void write_file(const char* name, const uint8_t* data, size_t size);

// An input for the settings harnesses: the settings file VarnelC.cfg up to
// the first zero byte, then the command-line arguments, each ended by a
// zero byte.
struct SettingsInput {
    std::string file;
    std::vector<std::string> args;
};
SettingsInput split_settings_input(const uint8_t* data, size_t size);

// Reads the default settings file unless a "-c" stands in a switch place,
// then applies the pairs in order, as the program does.  False when a
// settings file cannot be opened (the program would end there).
bool apply_settings(RunSettings& run, const SettingsInput& settings);

// Evaluates the build under the evaluator's settings and writes the plan in
// all four formats, as its document and as its page, as the report and the
// export keys would.
void write_all_logs(const CGAevaluator& evaluator, const CGAunit& unit, const SearchSummary& search);

// Validates the run's settings; writes its input build in all four formats
// when they pass, prints the refusal when they do not.
void validate_then_write_logs(FuzzRun& run);

// Kills the process (a finding) when a run takes longer than this.
void arm_watchdog(unsigned seconds);
void disarm_watchdog();
