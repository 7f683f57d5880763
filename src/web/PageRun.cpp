#include "web/PageRun.h"

#include "platform/Memory.h"
#include "run/RunStages.h"

using json = nlohmann::ordered_json;

namespace {

// The export kind of each log format, by format number.
const int LOG_EXPORT_KINDS[LOG_FORMATS] = {EXPORT_VARNEL, EXPORT_ORESIM, EXPORT_SAIBUNPAI, EXPORT_TALESSIMU};

json summary_of(const json& document)
{
    const json& search = document["search"];
    return json{{"score", document["score"]["total"]},
                {"searched", search["searched"]},
                {"stopped_by", search["stopped_by"]},
                {"generations_run", search["generations_run"]},
                {"trials_run", search["trials_run"]},
                {"elapsed_ms", search["elapsed_ms"]},
                {"seed", search["seed"]}};
}

} // namespace

PageRun::PageRun(int id, std::unique_ptr<PageSettings> settings, std::string settings_file)
    : m_id(id), m_settings(std::move(settings))
{
    m_result.settings = std::move(settings_file);
}

PageRun::~PageRun()
{
    stop();
    join();
}

void PageRun::start()
{
    m_thread = Thread::start([this] { search(); });
}

void PageRun::join()
{
    m_thread.join();
}

// The search, then every text of its plan, made once: the page and the
// downloads only read them.
void PageRun::search_and_render(PageSettings& s)
{
    const CGAevaluator evaluator(*s.param);
    auto result = std::make_unique<CGAunit>();
    const SearchSummary search = find_plan(s.core, s.run, evaluator, m_monitor, *result);
    auto plan = std::make_unique<EvaluatedPlan>();
    evaluator.evaluate_plan(*result, *plan);
    const LogSource source{*s.param, *plan, search};
    json document;
    m_result.page = export_text(EXPORT_HTML, evaluator, source, document);
    m_result.document = export_text(EXPORT_JSON, evaluator, source, document);
    for (int format = 0; format < LOG_FORMATS; format++)
        m_result.logs[format] = export_text(LOG_EXPORT_KINDS[format], evaluator, source, document);
    m_result.report = report_text(source);
    m_result.summary = summary_of(document);
}

// Once the texts are made, the settings and the engine, with the search's
// population, are released and their memory given back: the server may
// run on for days after one large search.
void PageRun::search()
{
    search_and_render(*m_settings);
    m_settings.reset();
    release_free_memory();
    m_finished.store(true, std::memory_order_release);
    m_events.finish("done", m_result.summary.dump());
}

json PageRun::state() const
{
    json state{{"id", m_id}, {"running", !finished()}};
    if (finished())
        state["summary"] = m_result.summary;
    return state;
}

SearchSession::~SearchSession()
{
    shutdown();
}

std::shared_ptr<PageRun> SearchSession::start(std::unique_ptr<PageSettings> settings, std::string settings_file)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || (m_last && !m_last->finished()))
        return nullptr;
    if (m_last)
        m_last->join();
    m_last = std::make_shared<PageRun>(m_next_id++, std::move(settings), std::move(settings_file));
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
    m_last->join();
    m_last->events().shut();
}
