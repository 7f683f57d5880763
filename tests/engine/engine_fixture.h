// Set-up of the engine tests: a settings record per test, the evaluator of
// its validated settings and a monitor that records what the console would
// print and answers the engine's stop checks as the test arranged.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GAcore.h"
#include "support/adjustable_record.h"
#include "support/threads.h"

// Far more stop checks than any search of these tests makes: a search that
// would not end by itself (a climb taking exchanges that gain nothing, a
// time limit never seen) is interrupted there, so that it fails its test
// instead of hanging it.
constexpr int SAFETY_CHECKS = 1000000;

class RecordingMonitor : public SearchMonitor {
public:
    std::string lines;                  // the console's lines, in the order reported
    int checks = 0;                     // stop checks answered so far
    StopReason request = StopReason::none;  // the answer to every check
    int stop_at_check = SAFETY_CHECKS;  // from this check on the answer is StopReason::interrupt
    // Run at every line reported, once it is recorded: to stop the search
    // when something happens.
    std::function<void(const std::string& line)> on_line;

    std::vector<GenerationReport> generations;  // every report, in order

    void generation_ranked(const GenerationReport& report) override
    {
        generations.push_back(report);
        if (report.percent_changed)
            add("[%2d%%]\r", report.percent);
        if (report.improved)
            add("[%2d%%] loop = %6d update score = %d\n", report.percent, report.generation, report.best_score);
    }
    void polished_levels(int i, int j, int score) override
    {
        add("[---] sort1 %3d-%3d     update score = %d\n", i, j, score);
    }
    void polished_bands(int a, int b, int count, int score) override
    {
        add("[---] sort2 %3d-%3d/%3d update score = %d\n", a, b, count, score);
    }
    StopReason stop_request() override
    {
        checks++;
        if (checks >= stop_at_check)
            request = StopReason::interrupt;
        return request;
    }

private:
    __attribute__((format(printf, 2, 3))) void add(const char* format, ...)
    {
        char line[96];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        lines += line;
        if (on_line)
            on_line(line);
    }
};

// How many times `piece` occurs in `text`.
inline int count_of(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        n++;
    return n;
}

// The score of the last "update score" line of a record that has one.
inline int last_update_score(const std::string& lines)
{
    const std::string key = "update score = ";
    return std::stoi(lines.substr(lines.rfind(key) + key.size()));
}

class EngineTest : public ::testing::Test {
protected:
    AdjustableRecord param;
    std::optional<CGAevaluator> evaluator;
    RecordingMonitor monitor;
    std::optional<CGAcore> core;

    void SetUp() override { validate(); }

    // A small, fast search: few planned levels, a small population.
    void small_search(int level, int generations)
    {
        param.m_level = level;
        param.m_ga_generation = generations;
        param.m_ga_unit_twice = 6;
        param.m_ga_unit_unif = 6;
        param.m_ga_unit_swap = 6;
        validate();
    }
    // Validates the adjusted settings, with the thread count under test
    // unless the test chose one, and makes the engine of an evaluator of
    // them and of the monitor.
    void validate()
    {
        if (param.m_ga_threads == 0)
            param.m_ga_threads = varnel_test::threads_under_test();
        char message[MESSAGE_SIZE] = "";
        ASSERT_TRUE(param.validate(message)) << message;
        core.reset();
        evaluator.emplace(param);
        core.emplace(*evaluator, monitor);
    }
};
