// The worker pool on more threads than processors, and the thread count of
// a search, which never exceeds the processors the run may use.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/GAcore.h"
#include "engine/GAworkers.h"
#include "platform/Cpus.h"

namespace {

struct Tally {
    std::vector<std::atomic<int>> runs;
    explicit Tally(int count) : runs(size_t(count)) {}

    static void count(void* context, int index, int)
    {
        static_cast<Tally*>(context)->runs[size_t(index)].fetch_add(1);
    }
};

} // namespace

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
            Tally tally(count);
            workers.begin(&Tally::count, &tally);
            for (int ready = 0; ready < count; ready += 5)
                workers.publish(ready);
            workers.finish(count);
            for (int i = 0; i < count; i++)
                ASSERT_EQ(tally.runs[size_t(i)].load(), 1) << threads << " threads, batch " << batch << ", task " << i;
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
