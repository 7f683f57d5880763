// What the fuzz harnesses share: one settings record for the whole process
// (its cost table is built once, before the fork server starts), a private
// working directory for the files an input turns into, the driver's order
// of settings files and pairs, and the reports written after a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/GAcore.h"

// Defined by the driver's caller once per process, and by each harness
// once per input.
void fuzz_setup();
void fuzz_one(const uint8_t* data, size_t size);

// A fresh run: every setting at its default, the record bound to the
// engine and the builds, nothing imported, no export asked for.
CGAparam& fresh_run(CGAcore& core);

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
bool apply_settings(CGAparam& param, CGAunit& input, const SettingsInput& settings);

// Writes the build in all four formats into memory, as the report and the
// export keys would.
void write_all_logs(CGAparam& param, CGAunit& unit);

// Validates the settings; writes the build in all four formats when they
// pass, prints the refusal when they do not.
void validate_then_write_logs(CGAcore& core, CGAparam& param, CGAunit& unit);

// Kills the process (a finding) when a run takes longer than this.
void arm_watchdog(unsigned seconds);
void disarm_watchdog();
