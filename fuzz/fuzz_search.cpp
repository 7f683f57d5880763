// Settings of any content, then the whole run on a tiny search: at most a
// few generations of a small population, so that a run that does not end
// within the watchdog's time is a hang and counts as a finding.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "front/ConsoleMonitor.h"
#include "fuzz_harness.h"
#include "run/RunPlan.h"

namespace {

constexpr unsigned WATCHDOG_SECONDS = 10;
constexpr int MAX_GENERATIONS = 4;
constexpr int MAX_OFFSPRING = 6;
constexpr int MAX_TRIALS = 3;
// The polish of a trial's best build tries every exchange of levels until
// none improves the score; from a build of only a few generations at a high
// level that alone takes seconds.  The time limit stops it (the run's own
// way to bound a search), so that only a loop that never checks it remains
// for the watchdog to catch.
constexpr double MAX_SECONDS = 0.25;

// Only shrinks: a value already small (or out of range, for validation to
// refuse) is kept as the input gave it.
void shrink_search(CGAparam& param)
{
    param.m_ga_generation = std::min(param.m_ga_generation, MAX_GENERATIONS);
    param.m_ga_unit_twice = std::min(param.m_ga_unit_twice, MAX_OFFSPRING);
    param.m_ga_unit_unif = std::min(param.m_ga_unit_unif, MAX_OFFSPRING);
    param.m_ga_unit_swap = std::min(param.m_ga_unit_swap, MAX_OFFSPRING);
    param.m_ga_try_time = std::min(param.m_ga_try_time, MAX_TRIALS);
    const double limit = param.m_ga_time_limit;
    if (limit == 0 || (std::isfinite(limit) && limit > MAX_SECONDS))
        param.m_ga_time_limit = MAX_SECONDS;
}

// The search as the program runs it, its progress on the console; then the
// result in all four formats.
void search_then_write_logs(const ValidSettings& settings)
{
    ConsoleMonitor monitor(false, settings.param.m_ga_time_limit);
    const RunOutcome outcome = run_plan(settings, monitor);
    write_all_logs(*outcome.evaluator, outcome.plan->unit, outcome.search);
}

} // namespace

void fuzz_one(const uint8_t* data, size_t size)
{
    FuzzRun run;
    arm_watchdog(WATCHDOG_SECONDS);
    if (apply_settings(run.settings, split_settings_input(data, size))) {
        shrink_search(run.param);
        const Validation<ValidSettings> valid = validate_settings(run.settings);
        if (valid)
            search_then_write_logs(*valid);
        else
            std::puts(valid.refusal().message.c_str());
    }
    disarm_watchdog();
}
