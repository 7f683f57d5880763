// The threads of a search.  A batch is a numbered run of tasks that any
// thread may take in any order (the offspring of a generation, the
// exchanges a polish tries); the thread that runs the search publishes the
// tasks as they become ready, takes tasks itself once it has nothing else
// to do, and alone decides what the results mean, so that they come out
// the same whatever thread ran which task.  Worker threads are made once
// per run.  A waiting thread spins for a few tens of microseconds, then
// blocks; a blocked worker is woken only when tasks pile up that the
// workers awake do not take, so that a machine with fewer free processors
// than threads is kept busy neither by the waiting nor by the waking.
// Threads that outnumber the processors the process may use never spin:
// a spinning thread would hold a processor the thread it waits for needs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/Thread.h"

class Workers {
public:
    // Task `index` of the batch, run by thread `thread`: 0 is the search's
    // own, 1 and up the workers.
    using Task = void (*)(void* context, int index, int thread);

    Workers() = default;
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers();

    // `threads` threads in all: the search's own and threads - 1 workers.
    // Throws std::system_error, with no worker left, when the system
    // cannot make them all.
    void start(int threads);
    // Whether waiting threads spin before they block.
    bool spins() const { return m_spin; }
    void stop();
    int threads() const { return int(m_workers.size()) + 1; }

    // A new batch, once the one before has finished or been cancelled.
    void begin(Task task, void* context);
    // Tasks [0, ready) may run; `ready` never decreases within a batch.
    void publish(int ready);
    // Publishes [0, count) and takes tasks until `taken` have been taken.
    void take_until(int count, int taken);
    // Publishes [0, count), takes tasks until none is left and returns once
    // every task has finished.
    void finish(int count);
    // No task that has not started runs; returns once those that have are
    // finished.  Nothing happens when no batch is under way.
    void cancel();

private:
    // One atomic per cache line: what one thread writes often is never on
    // a line another thread writes.
    struct alignas(64) Counter {
        std::atomic<int> value{0};
    };
    // The threads blocked waiting for one kind of change.
    struct Sleepers {
        Counter count;
        std::condition_variable wake;
    };
    static constexpr int OVER = -1;  // try_take: the batch has no task left for anyone
    static constexpr int NONE = -2;  // try_take: none published yet

    Task m_task = nullptr;
    void* m_context = nullptr;
    bool m_open = false;  // a batch has begun and is not finished yet
    bool m_spin = true;   // the threads fit the processors
    Counter m_batch;      // number of the last batch begun
    Counter m_closed;     // number of the last batch closed
    Counter m_inside;     // workers taking part in the batch
    Counter m_next;       // the next task to take
    Counter m_ready;      // tasks published
    Counter m_limit;      // tasks from this one on do not run
    Counter m_quit;
    std::mutex m_mutex;
    Sleepers m_waiting_batch;  // workers waiting for a batch
    Sleepers m_waiting_task;   // workers in a batch waiting for a task
    Sleepers m_waiting_end;    // the search's thread waiting for the workers to leave the batch
    std::vector<Thread> m_workers;

    void work(int thread);
    void take_tasks(int thread);
    int try_take();
    void close_batch();
    template <class Condition>
    void wait_for(Sleepers& sleepers, Condition condition);
    void wake(Sleepers& sleepers, bool all);
};

// The worker threads of a run, ended however the run ends.
class RunThreads {
public:
    RunThreads(Workers& workers, int threads) : m_workers(workers) { m_workers.start(threads); }
    ~RunThreads() { m_workers.stop(); }
    RunThreads(const RunThreads&) = delete;
    RunThreads& operator=(const RunThreads&) = delete;

private:
    Workers& m_workers;
};
