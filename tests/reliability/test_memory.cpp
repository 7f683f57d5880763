// Memory refused, not exhausted: settings whose search needs more than the
// address-space limit leaves are refused before the search with the need
// and the bound (status 2), the stacks counted of the threads the search
// really runs on; memory or a thread the system refuses anyway (here under
// a limit on private memory, which is not foreseen) ends the run with a
// message and status 3, never an abort; and under any limit a run ends in
// one of those ways.  The figures the need is computed from are held to
// the program's peak.  The limits are the process's own, which the
// sanitizer builds cannot run under.  A search runs on no more threads
// than the processors: where a case needs a worker thread beside the
// search's own, it needs two processors, and a thread's stack as large as
// the case wants it (ulimit -s, which sets every new thread's).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Cpus.h"
#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"

using varnel_test::ProcessOptions;
using varnel_test::ProcessResult;
using varnel_test::stack_limit_allowed;

namespace {

constexpr int STATUS_REFUSED = 2;
constexpr int STATUS_NO_RESOURCES = 3;
const std::string DASHES = std::string(70, '-') + "\n";
const std::string REPORT = std::string(45, '-') + "\n\n";
// 65,534 builds at level 100: the largest population, about 500 MB.
const std::vector<std::string> LARGEST = {"level", "100", "ga_unit_twice", "65534", "ga_unit_unif", "0",
                                          "ga_unit_swap", "0", "ga_rank_param", "100"};
const std::vector<std::string> SMALL = {"level", "60", "ga_unit_twice", "300", "ga_unit_unif", "300",
                                        "ga_unit_swap", "300", "ga_generation", "3"};

ProcessResult run(std::vector<std::string> settings, long address_space_mb, long data_mb = 0, long stack_mb = 0)
{
    ProcessOptions options;
    options.args = {"-c", "/dev/null"};
    options.args.insert(options.args.end(), settings.begin(), settings.end());
    options.address_space_mb = address_space_mb;
    options.data_mb = data_mb;
    options.stack_mb = stack_mb;
    const ProcessResult r = varnel_test::run_process(varnel_test::program_under_test(), options);
    EXPECT_FALSE(r.timed_out);
    return r;
}

std::vector<std::string> with(std::vector<std::string> settings, const std::string& key, const std::string& value)
{
    settings.insert(settings.end(), {key, value});
    return settings;
}

// The threads a search of ga_threads N runs on here.
int threads_run(int asked)
{
    return std::min(asked, available_cpus());
}

void expect_refused(const ProcessResult& r, const std::string& need)
{
    EXPECT_EQ(r.status, STATUS_REFUSED) << r.err;
    const size_t at = r.out.find(DASHES + "探索に必要なメモリ(約");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(need, at), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("MiB)を超えています\n", at), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(REPORT), std::string::npos) << "no search";
}

} // namespace

TEST(Memory, SearchBeyondTheAddressSpaceLeftIsRefusedWithItsNeedAndTheBound)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
    expect_refused(run(with(LARGEST, "ga_threads", "1"), 256),
                   "MiB、個体数65535・計画レベル数99・スレッド1本)がアドレス空間の上限の残り(");
    // What fits, told on standard error, is accepted.
    const ProcessResult refused = run(with(LARGEST, "ga_threads", "1"), 256);
    const std::string told = "info : ga_unit_swapで使える値は ga_unit_elite, ga_unit_twice, ga_unit_unif, ga_unit_swap の和が ";
    const size_t at = refused.err.find(told);
    ASSERT_NE(at, std::string::npos) << refused.err;
    const int fits = std::atoi(refused.err.c_str() + at + told.size());
    EXPECT_GT(fits, 1000);
    EXPECT_LT(fits, 65535);
    const ProcessResult accepted = run({"level", "100", "ga_unit_twice", std::to_string(fits - 1), "ga_unit_unif", "0",
                                        "ga_unit_swap", "0", "ga_rank_param", "100", "ga_generation", "2",
                                        "ga_threads", "1"},
                                       256);
    EXPECT_EQ(accepted.status, 0) << accepted.out.substr(accepted.out.size() > 300 ? accepted.out.size() - 300 : 0);
}

// The stacks counted are those of the threads the search runs on, never
// more than the processors: a small population on threads whose stacks
// (512 MiB each) leave it no room is refused, the message naming the
// threads it would have run on; and ga_threads 256 under a limit that
// holds the processors' stacks (8 MiB each) but not 256 is accepted.
TEST(Memory, StacksCountedAreThoseOfTheThreadsTheSearchRunsOn)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
    const int threads = threads_run(256);
    if (threads < 2)
        GTEST_SKIP() << "one processor: a search has no thread beside its own";
    if (!stack_limit_allowed(512))
        GTEST_SKIP() << "the hard stack limit is below 512 MiB";
    expect_refused(run(with(SMALL, "ga_threads", "256"), 256, 0, 512),
                   "MiB、個体数901・計画レベル数59・スレッド" + std::to_string(threads) + "本)がアドレス空間の上限の残り(");
    const ProcessResult accepted = run(with(SMALL, "ga_threads", "256"), 96 + 8L * threads, 0, 8);
    EXPECT_EQ(accepted.status, 0) << accepted.out.substr(accepted.out.size() > 300 ? accepted.out.size() - 300 : 0);
    EXPECT_NE(accepted.out.find(REPORT), std::string::npos);
}

// Memory and threads the system refuses though the address space was no
// bound: the message, status 3, no report.  The thread refused is the
// search's first worker, whose stack (128 MiB) is beyond the limit on
// private memory (64 MiB).
TEST(Memory, MemoryOrAThreadRefusedEndsTheRunWithStatusThree)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "AddressSanitizer needs more memory than the limit leaves";
#endif
    const bool worker = threads_run(2) == 2 && stack_limit_allowed(128);
    const struct {
        std::vector<std::string> settings;
        long stack_mb;
        const char* message;
    } cases[] = {
        {{"level", "255", "ga_unit_twice", "16000", "ga_unit_unif", "0", "ga_unit_swap", "0", "ga_threads", "1"}, 0,
         "error : メモリが足りないため実行を続けられません\n"},
        {{"level", "30", "ga_generation", "3", "ga_threads", "2"}, 128,
         "error : スレッドを作れないため実行を続けられません(ga_threads を小さくしてください) : "},
    };
    for (const auto& c : cases) {
        if (c.stack_mb > 0 && !worker)
            continue;
        const ProcessResult r = run(c.settings, 0, 64, c.stack_mb);
        EXPECT_EQ(r.status, STATUS_NO_RESOURCES) << r.err;
        EXPECT_EQ(r.term_signal, 0);
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.out.find(REPORT), std::string::npos);
    }
    if (!worker)
        GTEST_SKIP() << "a thread refused is not tried: it needs two processors and a stack limit of 128 MiB";
}

// Under every limit, from too little for anything to enough, a run ends
// reported, refused or with status 3: never by a signal.
TEST(Memory, UnderAnyLimitARunEndsInOrder)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limits leave";
#endif
    int reported = 0;
    for (long mb = 8; mb <= 96; mb += 8) {
        for (const long data : {0L, mb}) {
            const ProcessResult r = run(with(SMALL, "ga_threads", "4"), data ? 0 : mb, data);
            EXPECT_EQ(r.term_signal, 0) << mb << " MiB";
            EXPECT_TRUE(r.status == 0 || r.status == STATUS_REFUSED || r.status == STATUS_NO_RESOURCES)
                << mb << " MiB: " << r.status << "\n" << r.err;
            reported += r.status == 0;
        }
    }
    EXPECT_GT(reported, 0) << "no limit was enough: the figures are off";
}

// The need the refusal is computed from is at least what the search takes
// at its peak, and not far above it: a population of 16,000 at level 120
// and of 16,000 over 55 planned levels, and four islands of 4,000 on one
// thread and on four (as many of them at once as there are processors up
// to four, each evaluating its generation in groups of up to 1,024 builds
// of its own).
TEST(Memory, NeedIsThePeakOfTheSearch)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "the sanitizers' own memory is no measure of the program's";
#endif
    if (std::getenv("VARNEL_PROGRAM"))
        GTEST_SKIP() << "measured on this system's program only";
    // SEARCH_BASE_BYTES, the groups' builds (1,116 bytes each), and the
    // populations held at once (in quarters) of builds with `levels`
    // planned levels (3 × 1,072 + 1,500 + 33 per level bytes each), in KiB.
    const auto need_kib = [](long group_builds, long quarters, long builds, long levels) {
        return (8L << 10) + group_builds * 1116 / 1024 + quarters * builds * (3 * 1072 + 1500 + levels * 33) / 4 / 1024;
    };
    const long islands = threads_run(4);
    const struct {
        std::vector<std::string> settings;
        long need_kib;
    } cases[] = {
        {{"level", "120", "ga_unit_twice", "16000", "ga_unit_unif", "0", "ga_unit_swap", "0"},
         need_kib(1024, 4, 16001, 119)},
        {{"level", "255", "init_use", "1", "init_level", "200", "ga_unit_twice", "16000", "ga_unit_unif", "0",
          "ga_unit_swap", "0"},
         need_kib(1024, 4, 16001, 55)},
        {{"level", "120", "ga_unit_twice", "4000", "ga_unit_unif", "0", "ga_unit_swap", "0", "ga_islands", "4"},
         need_kib(1024, 5, 4001, 119)},
        {{"level", "120", "ga_unit_twice", "4000", "ga_unit_unif", "0", "ga_unit_swap", "0", "ga_islands", "4",
          "ga_threads", "4"},
         need_kib(islands * 1024, 4 * islands + 1, 4001, 119)},
    };
    for (const auto& c : cases) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<std::string> args = {"-c", "/dev/null", "ga_generation", "2", "ga_threads", "1"};
            args.insert(args.end(), c.settings.begin(), c.settings.end());
            std::vector<char*> argv{const_cast<char*>(varnel_test::program_under_test().c_str())};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            freopen("/dev/null", "w", stdout);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_LE(usage.ru_maxrss, c.need_kib) << c.settings[1] << ": the search took more than its need";
        EXPECT_GE(usage.ru_maxrss, c.need_kib * 3 / 4) << c.settings[1] << ": the need is far above the search";
    }
}
