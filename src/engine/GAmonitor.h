// What a search tells the one who runs it, and how it is asked to stop.
// The engine prints nothing and reads no process-wide flag: it reports
// through a monitor it is given, and the console (with Ctrl-C) is one
// monitor among others.
#pragma once

// Why a search was asked to stop.
constexpr int STOP_NONE = 0;
constexpr int STOP_INTERRUPT = 1;   // the player asked for it (Ctrl-C, a Stop button)
constexpr int STOP_TIME_LIMIT = 2;  // ga_time_limit ran out
constexpr int STOP_STALLED = 3;     // breeding found no new child for a long run of draws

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
    // Every generation of every trial, in order.
    virtual void generation_ranked(const GenerationReport& report) = 0;
    // The polish took an exchange of levels i and j, or of bands a and b
    // of a list of `count` bands.
    virtual void polished_levels(int i, int j, int score) = 0;
    virtual void polished_bands(int a, int b, int count, int score) = 0;
    // STOP_NONE to go on, else why to stop; asked at every check, so it
    // must be cheap.
    virtual int stop_request() = 0;
};
