// Settings files and argument lists of any content: the reader, the key
// handler (imports included), validation, and for settings that pass, the
// report of the input build in all four formats.  No search runs here.
#include <cstdio>

#include "fuzz_harness.h"

namespace {

constexpr unsigned WATCHDOG_SECONDS = 20;

} // namespace

void fuzz_one(const uint8_t* data, size_t size)
{
    FuzzRun run;
    arm_watchdog(WATCHDOG_SECONDS);
    if (apply_settings(run.settings, split_settings_input(data, size)))
        validate_then_write_logs(run);
    disarm_watchdog();
}
