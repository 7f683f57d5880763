// The genetic algorithm engine: populations of unique builds, ranking
// selection, the generation loop, the polish of a trial's best build and the
// trials of a run.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GAcore_lineage.h"
#include "engine/GAcore_rank.h"
#include "engine/GAcore_unique.h"
#include "engine/GAmonitor.h"
#include "engine/GAworkers.h"
#include "engine/SearchSummary.h"
#include "unit/GAevaluator.h"

// A stop is looked at once per this many builds filled, offspring
// evaluated or offspring drawn: often enough to end within milliseconds,
// rarely enough to cost nothing.
constexpr int STOP_CHECK_INTERVAL = 1024;
// Breeding ends the search after this many draws per unit of the
// population in a row that bring no new child.
constexpr int STALL_DRAWS_PER_UNIT = 1000;

// A seed for a run that names none and asks for no fixed result: a fine
// clock mixed with the process id, so that runs started at the same moment
// (one script starting several) still differ.
uint32_t clock_seed();

// The threads a search runs on: ga_threads, or when it is 0 the processors
// the run may use, and never more than those processors: the results are
// the same at every thread count, and threads beyond the processors would
// only take turns on them.
int search_threads(const CGAparam& param);

namespace varnel_engine {
struct DeepMove;
class IslandsWatch;
}

class CGAcore {
public:
    // The evaluator of the validated settings, whose settings the search
    // reads, and the monitor of the search; both outlive the engine.
    CGAcore(const CGAevaluator& evaluator, SearchMonitor& monitor);

    bool genetic_add_unique(int& count, CGAunit* list, const CGAunit& unit);
    void genetic_init_list(int& count, CGAunit* list, const CGAunit& unit, bool add_first);
    void rand_init();
    void genetic_sort(const CGAunit& input, CGAunit& output);
    void genetic_main(CGAunit* population);
    // A whole search, from the input build when it was imported; every
    // counter starts afresh, so nothing of an earlier search carries over.
    SearchSummary genetic_entrypoint(const CGAunit& input, CGAunit& result, bool imported);

    // What the search so far tells of itself.
    SearchSummary summary() const;
    // Where it stands: the trial (0-based), the generation of the trial,
    // and the trial's best score.
    int trial() const { return m_try_index; }
    int generation() const { return m_generation; }
    int best_score() const { return m_best_score; }

private:
    const ValidParam* m_param;
    const CGAevaluator* m_eval;
    SearchMonitor* m_monitor;
    // The counters of one search, reset when it starts.
    int m_try_index = 0;
    int m_generation = 0;
    int m_best_score = 0;
    int m_elapsed_ms = 0;  // spent in the generation loops of the search so far
    int64_t m_generations_run = 0;  // generations evaluated, over all trials so far
    int m_trials_run = 0;           // trials whose generation loop started
    StopReason m_stop_request = StopReason::none;
    uint32_t m_seed = 0;  // the random stream's seed
    // Where the stop was first seen: the trial (0-based) and the
    // generations it had completed.
    int m_stop_try_index = 0;
    int m_stop_generation = 0;
    RankLookup m_ranks;         // the ranking table's draws, built per trial
    ScoreRanking m_ranking;
    GenomeIndex m_unique;       // genomes of the population being filled
    Lineage m_lineage;          // what each generation of a trial was bred from
    GenomeSpan m_span;          // the genome words the builds of the trial differ in
    Workers m_workers;          // the threads of the run
    // An island of ga_islands: a search on one thread, seeded with its own
    // seed, whose best plan the run recombines.
    bool m_island = false;
    uint32_t m_island_seed = 0;
    // Where the islands were when a stop was first seen while they searched.
    std::vector<IslandAtStop> m_islands_at_stop;

    // Draws of one generation's breeding.
    struct Breeding {
        int64_t stall_limit = 0;
        int64_t failed = 0;  // draws in a row that brought no new child
        int attempt = 0;
        int count = 0;       // offspring bred so far
    };

    void reset_counters();
    void request_stop(StopReason reason);
    StopReason stop_request();
    bool stop_requested();
    SearchSummary genetic_trials(const CGAunit& given, CGAunit& result, bool imported);
    void run_trial(CGAunit* population, int count);
    struct IslandResult;
    struct IslandsWork;
    SearchSummary genetic_islands(const CGAunit& given, CGAunit& result, bool imported);
    void run_islands(const CGAunit& input, bool imported, std::vector<IslandResult>& results);
    void watch_islands(varnel_engine::IslandsWatch& watch);
    void report_islands(varnel_engine::IslandsWatch& watch, const IslandsWork& work, int& reported);
    void record_islands_at_stop(const std::vector<IslandResult>& results);
    int best_index(CGAunit* population, int count);
    int draw_rank();
    int thread_count() const;
    bool evaluate_generation(int total);
    bool breed_next_generation(const CGAunit* population, const int* order, CGAunit* next);
    template <class MakeAndOffer>
    bool breed_kind(int wanted, Breeding& breeding, MakeAndOffer make_and_offer);
    struct Exchange;
    struct PolishBatch;
    template <class Report>
    bool climb_once(CGAunit& current, EvalTrace& trace, PolishBatch& batch, int first, int outer_end, int inner_last,
                    Report report);
    bool sort_level_exchange(CGAunit& current, EvalTrace& trace, PolishBatch& batch);
    bool sort_band_exchange(CGAunit& current, EvalTrace& trace, PolishBatch& batch);
    struct DeepBatch;
    bool deep_polish(CGAunit& current, EvalTrace& trace);
    bool anneals_its_polish() const;
    int64_t anneal_steps() const;
    bool anneal(CGAunit& current, EvalTrace& trace);
    bool climb_moves(CGAunit& current, EvalTrace& trace, DeepBatch& batch,
                     const std::vector<varnel_engine::DeepMove>& moves, bool once, bool& improved);
};
