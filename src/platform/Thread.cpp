/*
 * Thread::start hands the body to enter on a new std::thread; assignment and destruction both go
 * through join.
 */
#include "platform/Thread.h"

#include "platform/Precision.h"

Thread& Thread::operator=(Thread&& other)
{
    // Assigning over a joinable std::thread would call std::terminate.
    join();
    m_thread = std::move(other.m_thread);
    return *this;
}

Thread::~Thread()
{
    join();
}

Thread Thread::start(std::function<void()> body)
{
    Thread thread;
    thread.m_thread = std::thread([body = std::move(body)] { enter(body); });
    return thread;
}

void Thread::enter(const std::function<void()>& body)
{
    use_extended_precision();
    body();
}

void Thread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}
