// The worker pool on its own, at thread counts from one to more than any
// machine of ours has processors: every task of a batch runs exactly once,
// on a thread of the pool, whether it is published at once or bit by bit
// and whether the search's thread takes some of it first; a cancelled
// batch runs nothing it had not started and has finished what it had; the
// pool runs batch after batch, stops and starts again; and threads the
// system cannot make are reported, with no worker left behind.  Threads
// beyond the processors block instead of spinning, and a search never runs
// on more threads than the processors the run may use.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__unix__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "engine/GAcore.h"
#include "engine/GAworkers.h"
#include "platform/Cpus.h"

namespace {

const int THREAD_COUNTS[] = {1, 2, 3, 8, 17};

// What the tasks of a batch did: per task the times it ran and the thread
// that ran it last.
struct Ledger {
    explicit Ledger(int count, int threads) : runs(size_t(count)), thread(size_t(count)), threads(threads) {}
    std::vector<std::atomic<int>> runs;
    std::vector<std::atomic<int>> thread;
    const int threads;
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::chrono::microseconds work{0};

    static void run(void* context, int index, int thread)
    {
        Ledger& ledger = *static_cast<Ledger*>(context);
        ledger.started++;
        const auto until = std::chrono::steady_clock::now() + ledger.work;
        while (std::chrono::steady_clock::now() < until) {
        }
        ledger.runs[size_t(index)]++;
        ledger.thread[size_t(index)] = thread;
        ledger.finished++;
    }
};

void expect_each_ran_once(const Ledger& ledger, const std::string& at)
{
    for (size_t k = 0; k < ledger.runs.size(); k++) {
        ASSERT_EQ(ledger.runs[k].load(), 1) << at << " task " << k;
        ASSERT_GE(ledger.thread[k].load(), 0) << at;
        ASSERT_LT(ledger.thread[k].load(), ledger.threads) << at;
    }
}

} // namespace

TEST(Workers, EveryTaskRunsOnceHoweverItIsPublished)
{
    for (const int threads : THREAD_COUNTS) {
        Workers workers;
        workers.start(threads);
        ASSERT_EQ(workers.threads(), threads);
        for (int round = 0; round < 30; round++) {
            const int count = 1 + round * 37 % 300;
            Ledger ledger(count, threads);
            workers.begin(&Ledger::run, &ledger);
            // Published in steps as a generation's offspring are bred, the
            // search's thread taking its share between the steps.
            for (int ready = 0; ready < count; ready += 1 + round % 7) {
                workers.publish(ready);
                if (round % 3 == 0)
                    workers.take_until(ready, ready / 2);
            }
            workers.finish(count);
            EXPECT_EQ(ledger.finished.load(), count) << "finish returned before every task had finished";
            expect_each_ran_once(ledger, std::to_string(threads) + " threads, round " + std::to_string(round));
        }
    }
}

TEST(Workers, CancelRunsNothingNotStartedAndWaitsForWhatIs)
{
    for (const int threads : THREAD_COUNTS) {
        Workers workers;
        workers.start(threads);
        Ledger ledger(2000, threads);
        ledger.work = std::chrono::microseconds(200);
        workers.begin(&Ledger::run, &ledger);
        workers.publish(2000);
        workers.take_until(2000, 3);
        workers.cancel();
        const int started = ledger.started.load();
        EXPECT_EQ(ledger.finished.load(), started) << threads << " threads: cancel returned with tasks running";
        EXPECT_LT(started, 2000) << threads << " threads";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(ledger.started.load(), started) << threads << " threads: a task started after the cancel";
        // The pool goes on with the next batch, and cancelling with no
        // batch under way does nothing.
        Ledger next(500, threads);
        workers.begin(&Ledger::run, &next);
        workers.finish(500);
        expect_each_ran_once(next, std::to_string(threads) + " threads after a cancel");
        workers.cancel();
    }
}

TEST(Workers, StopsAndStartsAgain)
{
    Workers workers;
    for (const int threads : THREAD_COUNTS) {
        workers.start(threads);
        Ledger ledger(400, threads);
        workers.begin(&Ledger::run, &ledger);
        workers.publish(100);
        workers.stop();  // with a batch under way
        EXPECT_EQ(workers.threads(), 1);
        EXPECT_EQ(ledger.started.load(), ledger.finished.load());
    }
    workers.start(4);
    Ledger ledger(300, 4);
    workers.begin(&Ledger::run, &ledger);
    workers.finish(300);
    expect_each_ran_once(ledger, "after the restarts");
}

#if defined(__unix__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {

// In a process of its own: starts 64 threads with 16 MiB of address space
// left, and exits 0 when that was refused and the pool still works.
[[noreturn]] void start_without_address_space()
{
    Workers workers;
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(16) << 20);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    bool refused = false;
    try {
        workers.start(64);
    } catch (const std::system_error&) {
        refused = true;
    }
    Ledger ledger(50, 1);
    workers.begin(&Ledger::run, &ledger);
    workers.finish(50);
    std::exit(refused && workers.threads() == 1 && ledger.finished.load() == 50 ? 0 : 1);
}

} // namespace
#endif

// Threads the system cannot make (here: no address space left for their
// stacks) are an exception the caller reports; no worker is left, and the
// search's own thread still runs a batch.
TEST(Workers, ThreadsTheSystemCannotMakeAreReported)
{
#if defined(__unix__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_EXIT(start_without_address_space(), ::testing::ExitedWithCode(0), "");
#else
    GTEST_SKIP() << "no address-space limit to exhaust here";
#endif
}

// Threads beyond the processors never spin, and every task of every batch
// still runs exactly once, published all at once or a few at a time.
TEST(Workers, MoreThreadsThanProcessorsBlockInsteadOfSpinning)
{
    const int processors = available_cpus();
    for (int threads : {processors, processors + 3}) {
        Workers workers;
        workers.start(threads);
        EXPECT_EQ(workers.spins(), threads <= processors) << threads;
        for (int batch = 0; batch < 20; batch++) {
            const int count = 1 + batch * 37;
            Ledger ledger(count, threads);
            workers.begin(&Ledger::run, &ledger);
            for (int ready = 0; ready < count; ready += 5)
                workers.publish(ready);
            workers.finish(count);
            expect_each_ran_once(ledger, std::to_string(threads) + " threads, batch " + std::to_string(batch));
        }
        workers.stop();
    }
}

TEST(Workers, ASearchRunsOnNoMoreThreadsThanProcessors)
{
    const int processors = available_cpus();
    CGAparam param;
    struct Case {
        int asked, used;
    };
    for (const Case& c : {Case{0, processors}, Case{1, 1}, Case{processors, processors}, Case{processors + 1, processors},
                          Case{256, processors}}) {
        param.m_ga_threads = c.asked;
        EXPECT_EQ(search_threads(param), c.used) << c.asked;
    }
}
