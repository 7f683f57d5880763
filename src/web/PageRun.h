// One search started from the page: its settings, the search on a thread
// of its own with the page's monitor, and once it is over every text the
// page shows or offers for download.  Only one search runs at a time (the
// random stream is one for the process): SearchSession keeps the one
// running, or the last one, whose results are still there to download.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Thread.h"

#include "web/PageMonitor.h"
#include "web/PageSettings.h"
#include "web/SearchEvents.h"

// What a finished run offers, every text whole.
struct RunResult {
    std::string report;     // the text report (the native log), Shift_JIS
    std::string document;   // the plan document, JSON
    std::string page;       // the report page, HTML
    std::string logs[LOG_FORMATS];  // the plan in each log format, Shift_JIS
    std::string settings;   // the settings the run used, UTF-8, as a settings file
    nlohmann::ordered_json summary;  // score and search, as the page's "done" event tells
};

class PageRun {
public:
    // settings: read and validated; settings_file: them as a settings file
    // that repeats the run.
    PageRun(int id, std::unique_ptr<PageSettings> settings, std::string settings_file);
    ~PageRun();
    PageRun(const PageRun&) = delete;
    PageRun& operator=(const PageRun&) = delete;

    void start();
    // Asks the search to stop at its next check; the best plan so far is
    // the result.
    void stop() { m_monitor.request_stop(); }
    void join();

    int id() const { return m_id; }
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    SearchEvents& events() { return m_events; }
    // Only once finished.
    const RunResult& result() const { return m_result; }
    // {"id", "running", "summary" once finished}.
    nlohmann::ordered_json state() const;

private:
    const int m_id;
    std::unique_ptr<PageSettings> m_settings;
    SearchEvents m_events;
    PageMonitor m_monitor{m_events};
    RunResult m_result;
    std::atomic<bool> m_finished{false};
    Thread m_thread;

    void search();
    void search_and_render(PageSettings& settings);
};

class SearchSession {
public:
    ~SearchSession();

    // Starts a run with the settings unless one is running; the new run,
    // or null when one is running.
    std::shared_ptr<PageRun> start(std::unique_ptr<PageSettings> settings, std::string settings_file);
    // The run of this id while it is the running or the last one; else null.
    std::shared_ptr<PageRun> find(int id);
    // The running search, if any (its id; 0 when none).
    int running();
    // The last search, running or finished (its id; 0 before the first).
    int last();
    // Stops the running search and waits for it; ends every event stream.
    void shutdown();

private:
    std::mutex m_mutex;
    std::shared_ptr<PageRun> m_last;
    int m_next_id = 1;
    bool m_closed = false;
};
