#include "run/RunStages.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "report/PlanDocument.h"
#include "report/PlanPage.h"

namespace {

SearchSummary summary_of(const CGAcore& core)
{
    SearchSummary search;
    search.elapsed_ms = core.m_elapsed_ms;
    search.generations_run = core.m_generations_run;
    search.trials_run = core.m_trials_run;
    search.stop_reason = core.m_stop_request;
    search.seed = core.m_seed;
    return search;
}

// The log format of each log kind (make_imex); the page and the document
// have none.
int log_format(int kind)
{
    switch (kind) {
    case EXPORT_VARNEL:
        return 0;
    case EXPORT_ORESIM:
        return 1;
    case EXPORT_SAIBUNPAI:
        return 2;
    case EXPORT_TALESSIMU:
        return 3;
    default:
        return -1;
    }
}

} // namespace

bool draw_clock_seed(CGAparam& param)
{
    if (param.m_opt_random_seed_given || param.m_opt_output_fix)
        return false;
    param.m_opt_random_seed = clock_seed();
    param.m_opt_random_seed_given = true;
    return true;
}

SearchSummary find_plan(CGAcore& core, const ValidSettings& settings, const CGAevaluator& evaluator,
                        SearchMonitor& monitor, CGAunit& result)
{
    if (settings.evaluate_only) {
        result = settings.input;
        SearchSummary search;
        search.searched = false;
        return search;
    }
    core.attach(evaluator, monitor);
    CGAunit input = settings.input;
    core.genetic_entrypoint(input, result, settings.imported);
    return summary_of(core);
}

std::string report_text(const LogSource& source)
{
    std::vector<char> log(LOG_SIZE);
    GAimex_varnel writer;
    writer.export_log(source, log.data());
    return log.data();
}

std::string export_text(int kind, const CGAevaluator& evaluator, const LogSource& source,
                        nlohmann::ordered_json& document)
{
    if (kind == EXPORT_HTML || kind == EXPORT_JSON) {
        if (document.is_null())
            document = plan_document(evaluator, source);
        return kind == EXPORT_HTML ? plan_page(document) : document_text(document);
    }
    std::vector<char> text(LOG_SIZE);
    make_imex(log_format(kind))->export_log(source, text.data());
    return text.data();
}
