// What a search tells the one who runs it, and how it is asked to stop.
// The engine prints nothing and reads no process-wide flag: it reports
// through a monitor it is given, and the console (with Ctrl-C) is one
// monitor among others.
#pragma once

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
    // StopReason::none to go on, else why to stop; asked at every check
    // until a stop is seen, so it must be cheap.
    virtual StopReason stop_request() = 0;
};
