// Build logs of any content through the file import: the first byte picks
// the format (its value modulo the number of formats, in the order of their
// table: native, oresim, saibunpai, talessimu), the rest is the log file.
// Settings the log leaves valid are then validated and the imported build
// is written in every format.
#include <cstdio>

#include "fuzz_harness.h"

namespace {

constexpr unsigned WATCHDOG_SECONDS = 20;
const char LOG_FILE[] = "input.log";

} // namespace

void fuzz_one(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    FuzzRun run;
    arm_watchdog(WATCHDOG_SECONDS);
    write_file(LOG_FILE, data + 1, size - 1);
    import_log(run.param, run.input, LOG_FILE, log_formats()[data[0] % log_formats().size()]);
    validate_then_write_logs(run);
    disarm_watchdog();
}
