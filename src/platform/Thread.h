// The program's threads.  Every thread it makes (the search's workers, the
// page's server and the page's search) starts through Thread::start, which
// sets the precision of long double before anything else runs on it: the
// score and the mutation table are computed in long double, and a thread
// started at the Windows x64 ABI's 53 bits would round them as doubles,
// so that a plan would depend on which thread scored it.
#pragma once

#include <functional>
#include <thread>

class Thread {
public:
    // No thread.
    Thread() = default;
    Thread(Thread&&) = default;
    // A thread still running when its Thread goes (or is replaced) is
    // waited for.
    Thread& operator=(Thread&& other);
    ~Thread();

    // Runs `body` on a new thread at the full precision.  Throws
    // std::system_error when the system cannot make one.
    static Thread start(std::function<void()> body);
    // What each of them runs, on the thread the system started at whatever
    // precision: the precision set, then the body.
    static void enter(const std::function<void()>& body);

    bool joinable() const { return m_thread.joinable(); }
    void join();

private:
    std::thread m_thread;
};
