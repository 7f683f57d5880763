// Helpers for the tests that run the program itself or read and write whole
// files.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_name.h"

namespace varnel_test {

struct ProgramResult {
    std::string out;  // standard output, byte for byte
    int status;       // exit status, or -1000 when the program did not exit
};

inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell command and collects its standard output and exit status.
// The output goes to a file rather than a pipe, whose end a process the
// command left behind could hold open long after the command ended (wine's
// desktop inherits the handles of the program that started it).
inline ProgramResult run_command(const std::string& command)
{
    std::string name = scratch_path("varnel-output", "-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return {"", -1000};
    close(fd);
    const int status = std::system(("{ " + command + "\n} > '" + name + "'").c_str());
    std::string out = read_file(name);
    std::filesystem::remove(name);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1000};
}

inline std::string output_of(const std::string& command)
{
    return run_command(command).out;
}

// Standard error without what a run tells of the plan it found after the
// report (the chance of its targets, HP or MP beyond the game's limits), in
// Shift_JIS or UTF-8: what is left is what the run said of its settings.
inline std::string without_plan_advice(const std::string& err)
{
    const char* const marks[] = {"以上になる確率は", u8"以上になる確率は", "はゲームの上限", u8"はゲームの上限",
                                 "info : opt_target_confidence"};
    std::istringstream lines(err);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        bool advice = false;
        for (const char* mark : marks)
            advice = advice || line.find(mark) != std::string::npos;
        if (!advice)
            kept += line + "\n";
    }
    return kept;
}

// The lines of standard error that warn of the settings or refuse them,
// without the ones that only inform (the start state, the targets a plan
// misses and why) and without the plan's advice.
inline std::string warnings_in(const std::string& err)
{
    std::istringstream lines(without_plan_advice(err));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, 7, "info : ") != 0)
            kept += line + "\n";
    return kept;
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// An empty directory of the running test's own, removed with it.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& prefix) : m_path(scratch_path(prefix))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDirectory() { std::filesystem::remove_all(m_path); }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace varnel_test
