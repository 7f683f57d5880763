/*
 * Turns validated settings into an evaluated plan. find_plan fills one build, either by copying
 * the imported plan or by running the genetic search, and run_plan then evaluates that build with
 * the same evaluator the search was given.
 */
#include "run/RunPlan.h"

#include "engine/GAcore.h"
#include "run/StopCriteria.h"

namespace {

// The plan found: the imported one as it is, or the search's best.
SearchSummary find_plan(const ValidSettings& settings, const CGAevaluator& evaluator, SearchMonitor& monitor,
                        CGAunit& result)
{
    if (settings.evaluate_only) {
        result = settings.input;
        SearchSummary search;
        search.searched = false;
        return search;
    }
    StopCriteria criteria(monitor, settings.param);
    // The search gets the outermost monitor, so the stop criteria are asked before the front end's
    // own request to stop.
    CGAcore core(evaluator, criteria.monitor());
    return core.genetic_entrypoint(settings.input, result, settings.imported);
}

} // namespace

RunOutcome run_plan(const ValidSettings& settings, SearchMonitor& monitor)
{
    RunOutcome outcome;
    outcome.evaluator = std::make_unique<const CGAevaluator>(settings.param);
    auto result = std::make_unique<CGAunit>();
    outcome.search = find_plan(settings, *outcome.evaluator, monitor, *result);
    outcome.plan = std::make_unique<EvaluatedPlan>();
    outcome.evaluator->evaluate_plan(*result, *outcome.plan);
    outcome.history = settings.history ? &*settings.history : nullptr;
    outcome.unplanned = settings.unplanned;
    return outcome;
}
