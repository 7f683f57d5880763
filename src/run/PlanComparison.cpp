/*
 * Readies two plans for comparison and evaluates them side by side. continue_compared_plans comes
 * first, on settings not yet validated, and may give either side a start state taken from its
 * history or from the other side's imported plan. Once both are validated, compare_plans runs each
 * one separately through run_plan and joins the two documents.
 */
#include "run/PlanComparison.h"

#include <algorithm>

#include "report/PlanDocument.h"
#include "run/RunPlan.h"

namespace {

// A plan evaluated as it is has no search to follow or stop.
class NoSearch : public SearchMonitor {
public:
    void generation_ranked(const GenerationReport&) override {}
    void polished_levels(int, int, int) override {}
    void polished_bands(int, int, int, int) override {}
    void annealing(int64_t, int64_t, int) override {}
    void islands_progressed(const IslandsReport&) override {}
    StopReason stop_request() override { return StopReason::none; }
};

nlohmann::ordered_json evaluated_document(const ValidSettings& settings)
{
    // The copy must live until the document is built, because the outcome keeps a pointer into the
    // settings it was made from.
    ValidSettings as_it_is = settings;
    as_it_is.evaluate_only = true;
    NoSearch monitor;
    const RunOutcome outcome = run_plan(as_it_is, monitor);
    return plan_document(*outcome.evaluator, outcome.source());
}

const char* const LABELS[2] = {"A", "B"};

// The first level from 2 on that a plan's log names; 0 for none.
int first_named(const std::bitset<LEVEL_NUM>& named)
{
    for (int level = 2; level < LEVEL_NUM; level++)
        if (named.test(size_t(level)))
            return level;
    return 0;
}

// One gap from level 2 on is enough to fail: a log naming levels 2 to 40 and 60 to 100 passes for
// last = 40 but not for 41.
bool plans_up_to(const ImportedPlan& plan, int last)
{
    if (!plan.present)
        return false;
    for (int level = 2; level <= last; level++)
        if (!plan.named.test(size_t(level)))
            return false;
    return true;
}

bool same_up_to(const ImportedPlan& a, const ImportedPlan& b, int last)
{
    // Both plans must name every level up to last before the builds are compared; levels after
    // last may differ.
    return plans_up_to(a, last) && plans_up_to(b, last) && std::equal(a.genom + 2, a.genom + last + 1, b.genom + 2);
}

// The plan a plan continues at level `last`, with where it comes from;
// nothing when neither the history nor the other plan can give it.
bool road_before(const ComparedReading& plan, const ComparedReading& other, int other_side, int last,
                 ImportedPlan& road, PlanOrigin::Continued& from)
{
    const ImportedPlan& theirs = other.run->imported_plan;
    const bool other_plans_it = plans_up_to(theirs, last);
    if (plan.history && !(other_plans_it && same_up_to(theirs, *plan.history, last))) {
        road = *plan.history;
        from = {"history", plan.history_origin.file, plan.history_origin.format};
    } else if (other_plans_it) {
        road = theirs;
        road.key = LABELS[other_side];
        road.name = "(" + theirs.name + ")";
        from = {LABELS[other_side], other.origin->file, other.origin->format};
    } else {
        return false;
    }
    road.last_level = last;
    return true;
}

} // namespace

void continue_compared_plans(ComparedReading plans[2])
{
    for (int side = 0; side < 2; side++) {
        RunSettings& run = *plans[side].run;
        const int first = first_named(run.imported_levels);
        // 0 (no level named) and 2 both leave nothing to continue. A log first naming level 61
        // goes on with last = 60.
        if (first <= 2) {
            run.init_from_import = false;
            continue;
        }
        if (!run.init_from_import && run.param.m_init_use)
            continue;
        ImportedPlan road;
        if (!road_before(plans[side], plans[1 - side], 1 - side, first - 1, road, plans[side].origin->continues))
            continue;
        // imported_plan stays as read, so the second side still sees the first side's own plan.
        run.continued_plan = road;
        run.init_from_import = true;
    }
}

nlohmann::ordered_json compare_plans(const ValidSettings& a, const PlanOrigin& a_from, const ValidSettings& b,
                                     const PlanOrigin& b_from)
{
    return comparison_document(evaluated_document(a), a_from, evaluated_document(b), b_from);
}
