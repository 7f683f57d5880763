// The worker threads and the hand-over of tasks.
#include "engine/GAworkers.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "platform/Cpus.h"

namespace {

// How long a thread spins before it blocks: longer than the search's own
// work between two batches of a generation, far shorter than a time slice.
constexpr std::chrono::microseconds SPIN_TIME(50);
constexpr int SPINS_PER_CLOCK = 64;
// Published tasks no thread has taken beyond which a blocked worker is
// woken (all of them at twice as many): more than the workers awake leave
// for a moment.  A task of the search is a group of offspring, several
// microseconds of work, so one left over is enough.
constexpr int PILE_UP = 1;

inline void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

} // namespace

Workers::~Workers()
{
    stop();
}

void Workers::start(int threads)
{
    stop();
    m_spin = threads <= available_cpus();
    m_quit.value.store(0);
    m_workers.reserve(size_t(std::max(threads - 1, 0)));
    try {
        for (int t = 1; t < threads; t++)
            m_workers.push_back(Thread::start([this, t] { work(t); }));
    } catch (...) {
        stop();
        throw;
    }
}

void Workers::stop()
{
    cancel();
    if (m_workers.empty())
        return;
    m_quit.value.store(1);
    wake(m_waiting_batch, true);
    for (Thread& worker : m_workers)
        worker.join();
    m_workers.clear();
}

// The batch's counters are set before its number changes, which is what
// the workers wait for; a blocked worker is woken once tasks pile up.
void Workers::begin(Task task, void* context)
{
    m_task = task;
    m_context = context;
    m_open = true;
    if (m_workers.empty()) {
        m_next.value.store(0, std::memory_order_relaxed);
        m_ready.value.store(0, std::memory_order_relaxed);
        return;
    }
    m_next.value.store(0);
    m_ready.value.store(0);
    m_limit.value.store(INT_MAX);
    m_batch.value.fetch_add(1);
}

// The count is a release store: the tasks' data is written before it,
// and the search's thread does not wait for its earlier stores to reach
// the other processors (a full fence here waited microseconds for the
// lines of the records just written, which other processors held, at
// every publication: most of the breeding's time on four threads).  Only
// when some worker sleeps does a full fence order the count before the
// look at the tasks left (see wait_for).
void Workers::publish(int ready)
{
    if (m_workers.empty() || m_ready.value.load(std::memory_order_relaxed) >= ready)
        return;
    m_ready.value.store(ready, std::memory_order_release);
    if (m_waiting_task.count.value.load(std::memory_order_relaxed) == 0 &&
        m_waiting_batch.count.value.load(std::memory_order_relaxed) == 0)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const int untaken = ready - m_next.value.load();
    if (untaken > PILE_UP) {
        Sleepers& sleepers = m_waiting_task.count.value.load() > 0 ? m_waiting_task : m_waiting_batch;
        wake(sleepers, untaken > 2 * PILE_UP);
    }
}

// Without workers the search's thread runs the tasks in order, and no
// counter is shared.
void Workers::take_until(int count, int taken)
{
    if (m_workers.empty()) {
        for (int index = m_next.value.load(std::memory_order_relaxed); index < std::min(count, taken); index++) {
            m_next.value.store(index + 1, std::memory_order_relaxed);
            m_task(m_context, index, 0);
        }
        return;
    }
    publish(count);
    while (m_next.value.load(std::memory_order_relaxed) < taken) {
        const int index = try_take();
        if (index < 0)
            return;
        m_task(m_context, index, 0);
    }
}

void Workers::finish(int count)
{
    if (m_workers.empty()) {
        take_until(count, count);
        m_open = false;
        return;
    }
    m_limit.value.store(count);
    take_until(count, count);
    close_batch();
}

void Workers::cancel()
{
    if (!m_open)
        return;
    if (m_workers.empty()) {
        m_open = false;
        return;
    }
    m_limit.value.store(0);
    close_batch();
}

// Workers waiting for a task are told there is none left; the batch is
// marked closed, so that a worker that comes to it late leaves it at
// once, and those in it are waited for.
void Workers::close_batch()
{
    wake(m_waiting_task, true);
    m_closed.value.store(m_batch.value.load());
    wait_for(m_waiting_end, [&] { return m_inside.value.load() == 0; });
    m_open = false;
}

// The next published task, taken for the caller, or OVER or NONE.
int Workers::try_take()
{
    int next = m_next.value.load();
    for (;;) {
        if (next >= m_limit.value.load())
            return OVER;
        if (next >= m_ready.value.load())
            return NONE;
        if (m_next.value.compare_exchange_weak(next, next + 1))
            return next;
    }
}

// A worker counts itself in a batch before it looks whether the batch is
// closed already, and the search's thread closes a batch before it counts
// the workers in it, so a worker never takes part in a closed batch.
void Workers::work(int thread)
{
    int seen = 0;
    for (;;) {
        wait_for(m_waiting_batch, [&] { return m_batch.value.load() != seen || m_quit.value.load() != 0; });
        if (m_quit.value.load() != 0)
            return;
        seen = m_batch.value.load();
        m_inside.value.fetch_add(1);
        if (m_closed.value.load() < seen)
            take_tasks(thread);
        if (m_inside.value.fetch_sub(1) == 1)
            wake(m_waiting_end, true);
    }
}

void Workers::take_tasks(int thread)
{
    for (;;) {
        int index = NONE;
        wait_for(m_waiting_task, [&] {
            index = try_take();
            return index != NONE;
        });
        if (index == OVER)
            return;
        m_task(m_context, index, thread);
    }
}

// Spins, then blocks.  A thread that blocks counts itself among the
// sleepers before it looks at the condition once more, and whoever changes
// a condition looks at the sleepers after the change, all of it in the
// single order of sequentially consistent operations, so no wake-up that
// is needed is lost.  The one exception is publish, which looks at the
// sleepers without a fence while none sleeps: a worker just falling asleep
// may then sleep through those tasks, which the search's thread takes
// itself; the next publication wakes it, and the end of a batch wakes
// every worker waiting for a task.
template <class Condition>
void Workers::wait_for(Sleepers& sleepers, Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + SPIN_TIME;
    for (int spin = 1; !condition(); spin++) {
        cpu_relax();
        if (!m_spin || (spin % SPINS_PER_CLOCK == 0 && std::chrono::steady_clock::now() > until)) {
            std::unique_lock<std::mutex> lock(m_mutex);
            sleepers.count.value.fetch_add(1);
            while (!condition())
                sleepers.wake.wait(lock);
            sleepers.count.value.fetch_sub(1);
            return;
        }
    }
}

void Workers::wake(Sleepers& sleepers, bool all)
{
    if (sleepers.count.value.load() == 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (all)
        sleepers.wake.notify_all();
    else
        sleepers.wake.notify_one();
}
