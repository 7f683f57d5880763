#include "web/PageRun.h"

#include <new>
#include <system_error>

#include "platform/Memory.h"
#include "report/ComparisonDocument.h"
#include "run/RunPlan.h"
#include "run/RunStages.h"
#include "text/Encoding.h"

using json = nlohmann::ordered_json;

namespace {

// Where a finished run keeps the text of an export.
std::string& text_of(RunResult& result, const ExportKind& kind)
{
    switch (kind.content) {
    case ExportContent::page:
        return result.page;
    case ExportContent::document:
        return result.document;
    case ExportContent::log:
        break;
    }
    return result.logs[kind.log->name];
}

// The stats whose final value falls short of its target, by how much.
json missed_targets(const json& document)
{
    json missed = json::array();
    const json& stats = document["final"]["stats"];
    for (size_t s = 0; s < stats.size(); s++) {
        if (stats[s]["shortfall"].get<double>() > 0)
            missed.push_back(json{{"name", document["names"]["stats"][s]["name"]}, {"shortfall", stats[s]["shortfall"]}});
    }
    return missed;
}

json switches_of(const json& document)
{
    const PlanSwitches counted = count_switches(document);
    return json{{"skill_line", counted.skill_line}, {"stat", counted.stat}};
}

json summary_of(const json& document)
{
    const json& search = document["search"];
    return json{{"score", document["score"]["total"]},
                {"bands", document["bands"].size()},
                {"switches", switches_of(document)},
                {"missed", missed_targets(document)},
                {"searched", search["searched"]},
                {"stopped_by", search["stopped_by"]},
                {"generations_run", search["generations_run"]},
                {"trials_run", search["trials_run"]},
                {"elapsed_ms", search["elapsed_ms"]},
                {"seed", search["seed"]},
                {"continued_from", document["history"].is_object() ? document["history"]["last_level"] : json(nullptr)}};
}

} // namespace

PageRun::PageRun(int id, const ValidSettings& settings, RunRequest request)
    : m_id(id), m_settings(settings), m_request(std::move(request))
{
}

// The thread works on this object's members, so it must be over before they go; stopping first
// keeps the join from waiting for a full search.
PageRun::~PageRun()
{
    stop();
    join();
}

// A search thread the system cannot make is this run's failure.
void PageRun::start()
{
    try {
        m_thread = Thread::start([this] { search(); });
    } catch (const std::system_error&) {
        fail("スレッドを作れないため探索を始められませんでした");
    }
}

void PageRun::join()
{
    m_thread.join();
}

// The search, then every text of its plan, made once: the page and the
// downloads only read them.
void PageRun::search_and_render()
{
    const RunOutcome outcome = run_plan(m_settings, m_monitor);
    const CGAevaluator& evaluator = *outcome.evaluator;
    const LogSource source = outcome.source();
    json document;
    for (const ExportKind& kind : export_kinds())
        text_of(m_result, kind) = export_text(kind, evaluator, source, document);
    m_result.summary = summary_of(document);
}

// Once the texts are made, the memory the search held (its population,
// gone with its engine) is given back to the system, rather than kept by
// the allocator for later: the server may run on for days after one large
// search.  Memory or a thread the system refuses ends this run only, with
// a message; the server goes on.
void PageRun::search()
{
    try {
        search_and_render();
    } catch (const std::bad_alloc&) {
        fail("メモリが足りないため探索を続けられませんでした");
        return;
    } catch (const std::system_error&) {
        fail("スレッドを作れないため探索を続けられませんでした(ga_threads を小さくしてください)");
        return;
    }
    release_free_memory();
    m_finished.store(true, std::memory_order_release);
    m_events.finish("done", m_result.summary.dump());
}

std::string PageRun::character() const
{
    return sjis_to_utf8(m_settings.param.idx2str_chara(m_settings.param.m_chara, false));
}

void PageRun::fail(const char* sjis_message)
{
    m_result = RunResult{};
    release_free_memory();
    m_result.error = sjis_to_utf8(sjis_message);
    m_finished.store(true, std::memory_order_release);
    m_events.finish("failed", json{{"error", m_result.error}}.dump());
}

json PageRun::state() const
{
    const PageInput& input = m_request.input;
    json state{{"id", m_id},
               {"running", !finished()},
               {"character", character()},
               {"level", level()},
               {"lines", input.settings},
               {"log", input.has_log ? json{{"name", input.log.name}, {"format", input.log.format->name}} : json(nullptr)}};
    if (finished() && !m_result.error.empty())
        state["error"] = m_result.error;
    else if (finished())
        state["summary"] = m_result.summary;
    return state;
}

SearchSession::~SearchSession()
{
    shutdown();
}

std::shared_ptr<PageRun> SearchSession::start(const ValidSettings& settings, RunRequest request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || (m_last && !m_last->finished()))
        return nullptr;
    if (m_last)
        m_last->join();
    m_last = std::make_shared<PageRun>(m_next_id++, settings, std::move(request));
    m_last->start();
    return m_last;
}

std::shared_ptr<PageRun> SearchSession::find(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last && m_last->id() == id ? m_last : nullptr;
}

int SearchSession::running()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last && !m_last->finished() ? m_last->id() : 0;
}

int SearchSession::last()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last ? m_last->id() : 0;
}

void SearchSession::shutdown()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    if (!m_last)
        return;
    m_last->stop();
    // The join comes before shut() because an ended stream drops further frames, and the search's
    // "done" frame would be lost.
    m_last->join();
    m_last->events().shut();
}
