/*
 * Settles the clock seed before a search and turns the finished plan into text. The report and log
 * exports are written through log_text, while page and document exports share one JSON document
 * held by the caller.
 */
#include "run/RunStages.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/GAcore.h"
#include "report/PlanDocument.h"
#include "report/PlanPage.h"

namespace {

std::string log_text(const LogFormat& format, const LogSource& source)
{
    std::vector<char> text(LOG_SIZE);
    format.make()->export_log(source, text.data());
    return text.data();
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

std::string report_text(const LogSource& source)
{
    return log_text(native_log_format(), source);
}

std::string export_text(const ExportKind& kind, const CGAevaluator& evaluator, const LogSource& source,
                        nlohmann::ordered_json& document)
{
    if (kind.content == ExportContent::log)
        return log_text(*kind.log, source);
    // Null means not made yet, so a caller must start each new plan with a null document.
    if (document.is_null())
        document = plan_document(evaluator, source);
    return kind.content == ExportContent::page ? plan_page(document) : document_text(document);
}
