// One search started from the page: its settings, the search on a thread
// of its own with the page's monitor, and once it is over every text the
// page shows or offers for download.  Only one search runs at a time (the
// random stream is one for the process): SearchSession keeps the one
// running, or the last one, whose results are still there to download.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "imex/GAimex.h"
#include "platform/Thread.h"
#include "run/ValidSettings.h"
#include "web/PageInput.h"
#include "web/PageMonitor.h"
#include "web/SearchEvents.h"

// What a finished run offers, every text whole.
struct RunResult {
    std::string document;   // the plan document, JSON
    std::string page;       // the report page, HTML
    // The plan in each log format, by the format's name, Shift_JIS; the
    // native one is the text report.
    std::map<std::string, std::string> logs;
    nlohmann::ordered_json summary;  // score and search, as the page's "done" event tells
    // Why the run has no plan, UTF-8: the memory or a thread it needed
    // could not be had.  Empty for a run that has one.
    std::string error;
};

// What the page sent for a run, kept with it: the page can put a run's
// settings (and the log it started from) back into its form, and tell
// whether the form still holds them.
struct RunRequest {
    PageInput input;            // the page's lines and the log, as sent
    std::string settings_file;  // the settings as a settings file that repeats the run
};

class PageRun {
public:
    PageRun(int id, const ValidSettings& settings, RunRequest request);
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
    const RunRequest& request() const { return m_request; }
    // The character's name (UTF-8) and the level the plan reaches.
    std::string character() const;
    int level() const { return m_settings.param.m_level; }
    // Only once finished.
    const RunResult& result() const { return m_result; }
    // {"id", "running", "character", "level", "lines", "log" (its name and
    // format, or null), and once finished "summary", or "error" when it
    // failed}.
    nlohmann::ordered_json state() const;

private:
    const int m_id;
    const ValidSettings m_settings;
    const RunRequest m_request;
    SearchEvents m_events;
    PageMonitor m_monitor{m_events};
    RunResult m_result;
    std::atomic<bool> m_finished{false};
    Thread m_thread;

    void search();
    void search_and_render();
    void fail(const char* sjis_message);
};

class SearchSession {
public:
    ~SearchSession();

    // Starts a run with the settings unless one is running; the new run,
    // or null when one is running.
    std::shared_ptr<PageRun> start(const ValidSettings& settings, RunRequest request);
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
