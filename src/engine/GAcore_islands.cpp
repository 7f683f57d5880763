// Several searches at once (ga_islands): independent searches, each with a
// random stream of its own seeded from the run's seed and its number, run
// side by side on the run's threads, one search per thread; then a last
// trial whose population holds their best plans and fresh builds from the
// run's own stream, and its polish.  Each island is a whole search on one
// thread, and the islands meet only in that last trial, so the plan
// depends on the settings and the number of islands, never on the threads.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "engine/GAcore.h"
#include "platform/Thread.h"
#include "random/SFMT.h"

namespace {

// What the islands tell: nothing, as they run at once; they stop when the
// run is asked to, and ask the run's monitor one at a time.
class IslandMonitor : public SearchMonitor {
public:
    explicit IslandMonitor(SearchMonitor& run) : m_run(run) {}
    void generation_ranked(const GenerationReport&) override {}
    void polished_levels(int, int, int) override {}
    void polished_bands(int, int, int, int) override {}
    StopReason stop_request() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_run.stop_request();
    }

private:
    SearchMonitor& m_run;
    std::mutex m_mutex;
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

// What an island did, for the run's summary.
struct IslandRecord {
    int elapsed_ms = 0;
    int64_t generations_run = 0;
    int trials_run = 0;
};

} // namespace

SearchSummary CGAcore::genetic_islands(const CGAunit& given, CGAunit& result, bool imported)
{
    rand_init();
    m_monitor->search_started();
    CGAunit input = given;
    if (imported)
        m_eval->eval(input);
    const int64_t start = steady_ms();
    std::vector<CGAunit> bests(static_cast<size_t>(m_param->m_ga_islands));
    run_islands(input, imported, bests);
    m_elapsed_ms += int(steady_ms() - start);
    const RunThreads threads(m_workers, thread_count());
    const int total = m_param->m_ga_unit_total;
    std::vector<CGAunit> population(static_cast<size_t>(total));
    int count = 0;
    for (const CGAunit& best : bests)
        genetic_add_unique(count, population.data(), best);
    m_try_index = m_param->m_ga_try_time - 1;
    genetic_init_list(count, population.data(), input, false);
    run_trial(population.data(), count);
    result = population[0];
    m_eval->eval(result);
    return summary();
}

// The islands in order of their numbers, each taken by the next free
// thread; the threads start as every thread of the program does, at the
// x87's full precision.  A thread the system cannot make ends the run
// once those made have taken the islands.
void CGAcore::run_islands(const CGAunit& input, bool imported, std::vector<CGAunit>& bests)
{
    const int islands = int(bests.size());
    const int threads = std::min(thread_count(), islands);
    IslandMonitor monitor(*m_monitor);
    std::vector<IslandRecord> records(static_cast<size_t>(islands));
    std::atomic<int> next{0};
    auto work = [&]() {
        for (int k = next++; k < islands; k = next++) {
            RandomStream stream;
            const UseStream use(stream);
            CGAcore island(*m_eval, monitor);
            island.m_island = true;
            island.m_island_seed = island_seed(m_seed, k);
            const SearchSummary done = island.genetic_entrypoint(input, bests[size_t(k)], imported);
            records[size_t(k)] = IslandRecord{done.elapsed_ms, done.generations_run, done.trials_run};
        }
    };
    std::vector<Thread> pool;
    pool.reserve(size_t(std::max(threads - 1, 0)));
    for (int t = 1; t < threads; t++)
        pool.push_back(Thread::start(work));
    work();
    for (Thread& t : pool)
        t.join();
    for (const IslandRecord& r : records) {
        m_generations_run += r.generations_run;
        m_trials_run += r.trials_run;
    }
}
