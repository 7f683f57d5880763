#include "run/RunStages.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/GAcore.h"
#include "report/PlanDocument.h"
#include "report/PlanPage.h"

namespace {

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
