#include "run/RunStages.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

#include "report/PlanDocument.h"
#include "report/PlanPage.h"
#include "text/Encoding.h"

namespace {

// "import_varnel, import_oresim, ...".
std::string import_keys()
{
    std::string keys;
    for (const LogFormat& format : log_formats())
        keys += (keys.empty() ? "" : ", ") + format.import_key;
    return keys;
}

// The settings the front ends read themselves (what is printed, whether to
// search, what a page may name), checked after all others.
bool check_run_settings(const RunSettings& settings, char* message, RefusalDetail& detail)
{
    const std::string& bad = settings.outputs.bad_encoding;
    if (!bad.empty()) {
        std::snprintf(message, MESSAGE_SIZE, "出力文字コード(%s)はsjisかutf8でなければなりません",
                      printable(bad).c_str());
        detail = RefusalDetail{"output_encoding", ""};
        return false;
    }
    if (settings.evaluate_only && !settings.imported) {
        std::snprintf(message, MESSAGE_SIZE, "評価のみ(opt_evaluate_only)は育成計画を読み込んだときだけ使えます(%s)",
                      import_keys().c_str());
        detail = RefusalDetail{"opt_evaluate_only", ""};
        return false;
    }
    if (!settings.refused.empty()) {
        std::snprintf(message, MESSAGE_SIZE, "%s", settings.refused.front().text.c_str());
        detail = RefusalDetail{settings.refused.front().key, ""};
        return false;
    }
    return true;
}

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

std::string log_text(const LogFormat& format, const LogSource& source)
{
    std::vector<char> text(LOG_SIZE);
    format.make()->export_log(source, text.data());
    return text.data();
}

} // namespace

bool validate_run(CGAcore& core, const RunSettings& settings, char* message, RefusalDetail& detail)
{
    return core.validate(message, &detail) && check_run_settings(settings, message, detail);
}

bool draw_clock_seed(CGAparam& param)
{
    if (param.m_opt_random_seed_given || param.m_opt_output_fix)
        return false;
    param.m_opt_random_seed = clock_seed();
    param.m_opt_random_seed_given = true;
    return true;
}

SearchSummary find_plan(CGAcore& core, RunSettings& settings, const CGAevaluator& evaluator, SearchMonitor& monitor,
                        CGAunit& result)
{
    if (settings.evaluate_only) {
        result = settings.input;
        SearchSummary search;
        search.searched = false;
        return search;
    }
    core.attach(evaluator, monitor);
    core.genetic_entrypoint(settings.input, result, settings.imported);
    return summary_of(core);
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
    if (document.is_null())
        document = plan_document(evaluator, source);
    return kind.content == ExportContent::page ? plan_page(document) : document_text(document);
}
