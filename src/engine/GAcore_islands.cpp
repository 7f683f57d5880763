// The search's entry, and several searches at once (ga_islands):
// independent searches, each with a random stream of its own seeded from
// the run's seed and its number, run side by side on worker threads, one
// search per thread; then a last trial whose population holds their best
// plans and fresh builds from the run's own stream, and its polish.  Each
// island is a whole search on one thread, and the islands meet only in
// that last trial, so the plan depends on the settings and the number of
// islands, never on the threads. The run's own thread watches them
// meanwhile: it alone asks the run's monitor whether to stop, passes the
// answer on to the islands, and reports how far they are.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/GAcore.h"
#include "platform/Thread.h"
#include "random/SFMT.h"

namespace varnel_engine {

// How far one island is, written by its thread and read by the run's.
struct IslandProgress {
    std::atomic<int64_t> generations{0};  // ranked, over its trials
    std::atomic<int64_t> annealed{0};     // anneal steps taken, over its polishes
    std::atomic<int> best{INT_MIN};

    void raise_best(int score)
    {
        int seen = best.load(std::memory_order_relaxed);
        while (score > seen && !best.compare_exchange_weak(seen, score, std::memory_order_relaxed)) {
        }
    }
};

// What the islands and the run's thread share: each island's progress,
// the stop the run's thread passes on, and the count of islands done, on
// which the run's thread waits.
class IslandsWatch {
public:
    explicit IslandsWatch(int islands) : m_progress(new IslandProgress[size_t(islands)]), m_islands(islands) {}

    IslandProgress& progress(int island) { return m_progress[size_t(island)]; }
    const IslandProgress& progress(int island) const { return m_progress[size_t(island)]; }
    int islands() const { return m_islands; }

    StopReason stop() const { return m_stop.load(std::memory_order_relaxed); }
    void request_stop(StopReason reason) { m_stop.store(reason, std::memory_order_relaxed); }

    void finish()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished++;
        m_done.notify_one();
    }
    int finished()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finished;
    }
    // Waits until every island is done or the interval has passed; true
    // when every island is done.
    bool wait(std::chrono::milliseconds interval)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_done.wait_for(lock, interval, [&] { return m_finished == m_islands; });
    }

private:
    std::unique_ptr<IslandProgress[]> m_progress;
    int m_islands;
    std::atomic<StopReason> m_stop{StopReason::none};
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_finished = 0;
};

} // namespace varnel_engine

using varnel_engine::IslandProgress;
using varnel_engine::IslandsWatch;

namespace {

// How often the run's thread looks at the islands: often enough that a
// stop reaches them within milliseconds and that progress flows.
constexpr std::chrono::milliseconds WATCH_INTERVAL{5};

// What an island tells: its progress into the watch, nothing to print (the
// islands run at once); it stops when the run's thread says so.
class IslandMonitor : public SearchMonitor {
public:
    IslandMonitor(IslandsWatch& watch, int island) : m_watch(watch), m_progress(watch.progress(island)) {}

    void generation_ranked(const GenerationReport& r) override
    {
        m_progress.generations.store(int64_t(r.trial) * r.generations + r.generation + 1, std::memory_order_relaxed);
        if (r.improved)
            m_progress.raise_best(r.best_score);
    }
    void polished_levels(int, int, int score) override { m_progress.raise_best(score); }
    void polished_bands(int, int, int, int score) override { m_progress.raise_best(score); }
    void annealing(int64_t step, int64_t steps, int best_score) override
    {
        m_progress.annealed.store(m_annealed_before + step, std::memory_order_relaxed);
        if (step == steps)
            m_annealed_before += steps;
        m_progress.raise_best(best_score);
    }
    void islands_progressed(const IslandsReport&) override {}
    StopReason stop_request() override { return m_watch.stop(); }

private:
    IslandsWatch& m_watch;
    IslandProgress& m_progress;
    int64_t m_annealed_before = 0;  // the steps of the anneals of earlier trials
};

// The seed of island k: the run's seed and the island's number mixed by the
// SplitMix64 finaliser, so that neighbouring seeds and numbers give
// unrelated streams.
uint32_t island_seed(uint32_t seed, int island)
{
    uint64_t x = (uint64_t(seed) << 32 | uint32_t(island + 1)) + 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    x ^= x >> 31;
    return uint32_t(x ^ (x >> 32));
}

int64_t steady_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// What an island did: its best plan, whether it searched at all (a stop
// can come before it starts), and its summary.
struct CGAcore::IslandResult {
    CGAunit best;
    bool searched = false;
    SearchSummary summary;
};

// How much an island works, and how much of it is done, in evaluations:
// its generations' offspring and, with the deep polish, one anneal per
// trial.
struct CGAcore::IslandsWork {
    int64_t per_generation;
    int64_t per_island;
};

// A search on its own, or with several islands the islands and their
// last trial.  An island is a search on its own.
SearchSummary CGAcore::genetic_entrypoint(const CGAunit& given, CGAunit& result, bool imported)
{
    reset_counters();
    if (m_param->m_ga_islands > 1 && !m_island)
        return genetic_islands(given, result, imported);
    return genetic_trials(given, result, imported);
}

SearchSummary CGAcore::genetic_islands(const CGAunit& given, CGAunit& result, bool imported)
{
    rand_init();
    m_monitor->search_started();
    CGAunit input = given;
    if (imported)
        m_eval->eval(input);
    const int64_t start = steady_ms();
    std::vector<IslandResult> islands(static_cast<size_t>(m_param->m_ga_islands));
    run_islands(input, imported, islands);
    m_elapsed_ms += int(steady_ms() - start);
    const RunThreads threads(m_workers, thread_count());
    const int total = m_param->m_ga_unit_total;
    std::vector<CGAunit> population(static_cast<size_t>(total));
    int count = 0;
    for (const IslandResult& island : islands)
        if (island.searched)
            genetic_add_unique(count, population.data(), island.best);
    m_try_index = m_param->m_ga_try_time - 1;
    genetic_init_list(count, population.data(), input, false);
    run_trial(population.data(), count);
    result = population[0];
    m_eval->eval(result);
    return summary();
}

// The islands in order of their numbers, each taken by the next free
// thread (which starts, as every thread of the program does, at the
// x87's full precision), while this thread watches them.  A thread the
// system cannot make ends the run once those made have taken the islands.
void CGAcore::run_islands(const CGAunit& input, bool imported, std::vector<IslandResult>& results)
{
    const int islands = int(results.size());
    IslandsWatch watch(islands);
    std::atomic<int> next{0};
    auto work = [&]() {
        for (int k = next++; k < islands; k = next++) {
            if (watch.stop() == StopReason::none) {
                RandomStream stream;
                const UseStream use(stream);
                IslandMonitor monitor(watch, k);
                CGAcore island(*m_eval, monitor);
                island.m_island = true;
                island.m_island_seed = island_seed(m_seed, k);
                IslandResult& r = results[size_t(k)];
                r.summary = island.genetic_entrypoint(input, r.best, imported);
                r.searched = true;
            }
            watch.finish();
        }
    };
    const int threads = std::min(thread_count(), islands);
    std::vector<Thread> pool;
    pool.reserve(size_t(threads));
    std::exception_ptr failed;
    for (int t = 0; t < threads && !failed; t++) {
        try {
            pool.push_back(Thread::start(work));
        } catch (const std::system_error&) {
            failed = std::current_exception();
        }
    }
    if (pool.empty())
        std::rethrow_exception(failed);
    watch_islands(watch);
    for (Thread& t : pool)
        t.join();
    if (failed)
        std::rethrow_exception(failed);
    for (const IslandResult& r : results) {
        m_generations_run += r.summary.generations_run;
        m_trials_run += r.summary.trials_run;
    }
    if (m_stop_request != StopReason::none)
        record_islands_at_stop(results);
}

// Every WATCH_INTERVAL, until every island is done: a stop the run's
// monitor asks for is passed on to the islands, and their progress is
// reported.
void CGAcore::watch_islands(IslandsWatch& watch)
{
    const ValidParam& p = *m_param;
    const int64_t offspring = p.m_ga_unit_twice + p.m_ga_unit_unif + p.m_ga_unit_swap;
    const int64_t anneals = p.m_opt_polish_deep ? int64_t(p.m_ga_try_time) * anneal_steps() : 0;
    const IslandsWork work{offspring, int64_t(p.m_ga_try_time) * p.m_ga_generation * offspring + anneals};
    int reported = -1;
    for (bool done = false; !done;) {
        done = watch.wait(WATCH_INTERVAL);
        if (watch.stop() == StopReason::none && stop_requested())
            watch.request_stop(m_stop_request);
        report_islands(watch, work, reported);
    }
}

// The islands' progress; every percentage from the last one reported on
// is reported, each once, so that the percentages shown do not depend on
// how the islands share the threads.  An island that is done has done its
// whole work.
void CGAcore::report_islands(IslandsWatch& watch, const IslandsWork& work, int& reported)
{
    const int islands = watch.islands();
    const int finished = watch.finished();
    IslandsReport r{};
    r.islands = islands;
    r.trials = m_param->m_ga_try_time;
    r.finished = finished;
    r.planned = int64_t(islands) * r.trials * m_param->m_ga_generation;
    r.best_score = INT_MIN;
    int64_t done = 0;
    for (int k = 0; k < islands; k++) {
        const IslandProgress& island = watch.progress(k);
        const int64_t generations = island.generations.load(std::memory_order_relaxed);
        r.generations += generations;
        done += generations * work.per_generation + island.annealed.load(std::memory_order_relaxed);
        r.best_score = std::max(r.best_score, island.best.load(std::memory_order_relaxed));
    }
    if (finished == islands)
        done = work.per_island * islands;
    r.any_score = r.best_score != INT_MIN;
    const int64_t planned = std::max<int64_t>(1, work.per_island * islands);
    r.done = double(std::min(done, planned)) / double(planned);
    const int percent = int(std::min<int64_t>(99, std::min(done, planned) * 100 / planned));
    r.percent_changed = true;
    for (r.percent = reported + 1; r.percent <= percent; r.percent++)
        m_monitor->islands_progressed(r);
    if (percent <= reported) {
        r.percent = reported;
        r.percent_changed = false;
        m_monitor->islands_progressed(r);
    }
    reported = std::max(reported, percent);
}

// Where each island was when the stop was seen: not yet begun, searching
// (the trial and generations it had completed when it saw the stop), or
// done before it.
void CGAcore::record_islands_at_stop(const std::vector<IslandResult>& results)
{
    m_islands_at_stop.clear();
    for (const IslandResult& r : results) {
        IslandAtStop at;
        if (!r.searched) {
            at.state = IslandAtStop::State::waiting;
        } else if (r.summary.stop_reason == StopReason::none || r.summary.stop_reason == StopReason::stalled) {
            at.state = IslandAtStop::State::finished;
        } else {
            at.state = IslandAtStop::State::searching;
            at.trial = r.summary.stop_trial;
            at.generation = r.summary.stop_generation;
        }
        m_islands_at_stop.push_back(at);
    }
}
