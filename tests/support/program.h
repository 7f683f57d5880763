// Helpers for the tests that run the program itself or read and write whole
// files.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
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

// Runs a shell command and collects its standard output and exit status.
inline ProgramResult run_command(const std::string& command)
{
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1000};
}

inline std::string output_of(const std::string& command)
{
    return run_command(command).out;
}

inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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
