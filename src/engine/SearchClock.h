// The one clock of a search: whole milliseconds of a steady wall clock,
// which the time a report gives and the time limit (run/TimeLimit.h) both
// read.
#pragma once

#include <chrono>
#include <cstdint>

inline int64_t search_clock_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
