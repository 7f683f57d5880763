// The search as the console shows it: progress lines on standard output,
// and Ctrl-C as the request to stop.
#pragma once

#include "engine/GAmonitor.h"

class ConsoleMonitor : public SearchMonitor {
public:
    void generation_ranked(const GenerationReport& report) override;
    void polished_levels(int i, int j, int score) override;
    void polished_bands(int a, int b, int count, int score) override;
    int stop_request() override;
};

// While caught, Ctrl-C, SIGTERM (what `timeout` and `kill` send) and SIGHUP
// (a closed terminal) ask the console monitor's search to stop at its next
// check; the first of them puts the default handling back, so a second one
// ends the program at once.
void catch_stop_signals();
void release_stop_signals();
// The signal that asked for the stop; 0 when none did.
int caught_signal();
