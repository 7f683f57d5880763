// Memory refused, not exhausted: settings whose search needs more than the
// address-space limit leaves are refused before the search with the need
// and the bound (status 2); memory or a thread the system refuses anyway
// (here under a limit on private memory, which is not foreseen) ends the
// run with a message and status 3, never an abort; and under any limit a
// run ends in one of those ways.  The figures the need is computed from
// are held to the program's peak.  The limits are the process's own,
// which the sanitizer builds cannot run under.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"

using varnel_test::ProcessOptions;
using varnel_test::ProcessResult;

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

ProcessResult run(std::vector<std::string> settings, long address_space_mb, long data_mb = 0)
{
    ProcessOptions options;
    options.args = {"-c", "/dev/null"};
    options.args.insert(options.args.end(), settings.begin(), settings.end());
    options.address_space_mb = address_space_mb;
    options.data_mb = data_mb;
    const ProcessResult r = varnel_test::run_process(varnel_test::program_under_test(), options);
    EXPECT_FALSE(r.timed_out);
    return r;
}

std::vector<std::string> with(std::vector<std::string> settings, const std::string& key, const std::string& value)
{
    settings.insert(settings.end(), {key, value});
    return settings;
}

} // namespace

TEST(Memory, SearchBeyondTheAddressSpaceLeftIsRefusedWithItsNeedAndTheBound)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
    const struct {
        std::vector<std::string> settings;
        const char* need;  // what the message says the search needs
    } cases[] = {
        {with(LARGEST, "ga_threads", "1"), "MiB、個体数65535・計画レベル数99・スレッド1本)がアドレス空間の上限の残り("},
        // a small population on more threads than the stacks leave room for
        {with(SMALL, "ga_threads", "256"), "MiB、個体数901・計画レベル数59・スレッド256本)がアドレス空間の上限の残り("},
    };
    for (const auto& c : cases) {
        const ProcessResult r = run(c.settings, 256);
        EXPECT_EQ(r.status, STATUS_REFUSED) << r.err;
        const size_t at = r.out.find(DASHES + "探索に必要なメモリ(約");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.need, at), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("MiB)を超えています\n", at), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(REPORT), std::string::npos) << "no search";
    }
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

// Memory and threads the system refuses though the address space was no
// bound: the message, status 3, no report.
TEST(Memory, MemoryOrAThreadRefusedEndsTheRunWithStatusThree)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "AddressSanitizer needs more memory than the limit leaves";
#endif
    const struct {
        std::vector<std::string> settings;
        const char* message;
    } cases[] = {
        {{"level", "255", "ga_unit_twice", "16000", "ga_unit_unif", "0", "ga_unit_swap", "0", "ga_threads", "1"},
         "error : メモリが足りないため実行を続けられません\n"},
        {{"level", "30", "ga_generation", "3", "ga_threads", "64"},
         "error : スレッドを作れないため実行を続けられません(ga_threads を小さくしてください) : "},
    };
    for (const auto& c : cases) {
        const ProcessResult r = run(c.settings, 0, 64);
        EXPECT_EQ(r.status, STATUS_NO_RESOURCES) << r.err;
        EXPECT_EQ(r.term_signal, 0);
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.out.find(REPORT), std::string::npos);
    }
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
// thread and on four.
TEST(Memory, NeedIsThePeakOfTheSearch)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "the sanitizers' own memory is no measure of the program's";
#endif
    if (std::getenv("VARNEL_PROGRAM"))
        GTEST_SKIP() << "measured on this system's program only";
    const struct {
        std::vector<std::string> settings;
        long need_kib;  // SEARCH_BASE_BYTES + populations × builds × (4 × 1072 + levels × 34), in KiB
    } cases[] = {
        {{"level", "120", "ga_unit_twice", "16000", "ga_unit_unif", "0", "ga_unit_swap", "0"},
         (8L << 10) + 16001L * (4 * 1072 + 119 * 34) / 1024},
        {{"level", "255", "init_use", "1", "init_level", "200", "ga_unit_twice", "16000", "ga_unit_unif", "0",
          "ga_unit_swap", "0"},
         (8L << 10) + 16001L * (4 * 1072 + 55 * 34) / 1024},
        {{"level", "120", "ga_unit_twice", "4000", "ga_unit_unif", "0", "ga_unit_swap", "0", "ga_islands", "4"},
         (8L << 10) + 5 * 4001L * (4 * 1072 + 119 * 34) / 4 / 1024},
        {{"level", "120", "ga_unit_twice", "4000", "ga_unit_unif", "0", "ga_unit_swap", "0", "ga_islands", "4",
          "ga_threads", "4"},
         (8L << 10) + 17 * 4001L * (4 * 1072 + 119 * 34) / 4 / 1024},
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
