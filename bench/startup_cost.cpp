// What a whole process of each program costs, from its start to its end:
//   startup_cost RUNS PROGRAM... -- ARGUMENTS...
// runs every PROGRAM with the same ARGUMENTS RUNS times, alternating between
// them (A B A B ...), with standard output and error thrown away, and
// prints for each the median, minimum and maximum wall time and the median
// peak resident memory (the kernel's count for the child, getrusage), and
// the ratio of its median time and memory to the first program's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Sample {
    double wall_ms;
    long peak_kib;
};

// One run; false when the program could not be run or failed.
bool run_once(const std::string& program, const std::vector<std::string>& arguments, Sample& sample)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return false;
    const auto end = std::chrono::steady_clock::now();
    sample.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();
    sample.peak_kib = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <class T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> programs;
    std::vector<std::string> arguments;
    int at = 2;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; at++)
        programs.push_back(argv[at]);
    for (at++; at < argc; at++)
        arguments.push_back(argv[at]);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    if (runs < 1 || programs.empty()) {
        std::fprintf(stderr, "usage: startup_cost RUNS PROGRAM... -- ARGUMENTS...\n");
        return 2;
    }
    std::vector<std::vector<Sample>> samples(programs.size());
    for (int r = 0; r < runs; r++) {
        for (size_t p = 0; p < programs.size(); p++) {
            Sample sample{};
            if (!run_once(programs[p], arguments, sample)) {
                std::fprintf(stderr, "startup_cost: %s failed\n", programs[p].c_str());
                return 1;
            }
            samples[p].push_back(sample);
        }
    }
    std::printf("  %9s %9s %9s %12s %8s %8s  program\n", "median ms", "min ms", "max ms", "peak KiB", "x time",
                "x memory");
    double first_ms = 0;
    long first_kib = 0;
    for (size_t p = 0; p < programs.size(); p++) {
        std::vector<double> wall;
        std::vector<long> peak;
        for (const Sample& s : samples[p]) {
            wall.push_back(s.wall_ms);
            peak.push_back(s.peak_kib);
        }
        const double ms = median(wall);
        const long kib = median(peak);
        if (p == 0) {
            first_ms = ms;
            first_kib = kib;
        }
        std::printf("  %9.3f %9.3f %9.3f %12ld %8.2f %8.2f  %s\n", ms, *std::min_element(wall.begin(), wall.end()),
                    *std::max_element(wall.begin(), wall.end()), kib, ms / first_ms, double(kib) / double(first_kib),
                    programs[p].c_str());
    }
    return 0;
}
