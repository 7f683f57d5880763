// The search as the console shows it: progress lines on standard output,
// and Ctrl-C as the request to stop.
#pragma once

#include "engine/GAmonitor.h"

class ConsoleMonitor : public SearchMonitor {
public:
    void progress(int percent) override;
    void improved(int percent, int generation, int score) override;
    void polished_levels(int i, int j, int score) override;
    void polished_bands(int a, int b, int count, int score) override;
    int stop_request() override;
};

// While caught, Ctrl-C asks the console monitor's search to stop at its
// next check; the handler is reset on delivery, so a second Ctrl-C ends the
// program at once.
void catch_interrupt();
void release_interrupt();
