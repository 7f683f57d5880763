#include "run/PlanComparison.h"

#include "report/PlanDocument.h"
#include "run/RunPlan.h"

namespace {

// A plan evaluated as it is has no search to follow or stop.
class NoSearch : public SearchMonitor {
public:
    void generation_ranked(const GenerationReport&) override {}
    void polished_levels(int, int, int) override {}
    void polished_bands(int, int, int, int) override {}
    StopReason stop_request() override { return StopReason::none; }
};

nlohmann::ordered_json evaluated_document(const ValidSettings& settings)
{
    ValidSettings as_it_is = settings;
    as_it_is.evaluate_only = true;
    NoSearch monitor;
    const RunOutcome outcome = run_plan(as_it_is, monitor);
    return plan_document(*outcome.evaluator, outcome.source());
}

} // namespace

nlohmann::ordered_json compare_plans(const ValidSettings& a, const PlanOrigin& a_from, const ValidSettings& b,
                                     const PlanOrigin& b_from)
{
    return comparison_document(evaluated_document(a), a_from, evaluated_document(b), b_from);
}
