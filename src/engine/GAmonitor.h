// What a search tells the one who runs it, and how it is asked to stop.
// The engine prints nothing and reads no process-wide flag: it reports
// through a monitor it is given, and the console (with Ctrl-C) is one
// monitor among others.
#pragma once

#include <cstdint>

#include "engine/StopReason.h"

// One generation of a trial, as the search reports it once the generation
// is ranked.
struct GenerationReport {
    int trial;             // 0-based
    int trials;
    int generation;        // 0-based
    int generations;       // planned per trial
    int percent;           // whole percentage of the trial's generations reached
    bool percent_changed;  // the percentage differs from the previous generation's
    bool improved;         // the trial's best score rose in this generation
    int best_score;        // the trial's best score so far
};

// How far the islands of ga_islands are, as the run's thread reports it
// while they search on the worker threads.  Their work is their
// generations and, with opt_polish_deep, the steps of their anneals; the
// percentages come in order, each one once, whatever the threads, so that
// what is shown of them alone is the same on every thread count.
struct IslandsReport {
    int islands;
    int trials;             // each island's
    int finished;           // islands whose search, polish included, is over
    double done;            // share of the islands' work done, 0 to 1
    int percent;            // whole percentage of it, at most 99
    bool percent_changed;   // the first report of this percentage
    int64_t generations;    // generations the islands have ranked, together
    int64_t planned;        // generations they plan, together
    bool any_score;         // some island has a best score yet
    int best_score;         // the best score any island has reached so far
};

class SearchMonitor {
public:
    virtual ~SearchMonitor() = default;
    // The search begins (its threads are there and its random stream is
    // seeded): what measures its time starts now.
    virtual void search_started() {}
    // Every generation of every trial, in order.
    virtual void generation_ranked(const GenerationReport& report) = 0;
    // The polish took an exchange of levels i and j, or of bands a and b
    // of a list of `count` bands.
    virtual void polished_levels(int i, int j, int score) = 0;
    virtual void polished_bands(int a, int b, int count, int score) = 0;
    // The anneal of the deep polish has taken `step` of its `steps` steps
    // (once every so many, and at its end); its best score so far.
    virtual void annealing(int64_t step, int64_t steps, int best_score) = 0;
    // The islands of ga_islands, before their plans meet in the last trial:
    // every few milliseconds and at each new percentage.
    virtual void islands_progressed(const IslandsReport& report) = 0;
    // StopReason::none to go on, else why to stop; asked at every check
    // until a stop is seen, so it must be cheap.
    virtual StopReason stop_request() = 0;
};
