// The thread count the search tests run under: VARNEL_TEST_THREADS when it
// is set (the thread sanitizer's runs set it to several counts in turn),
// else the program's default.
#pragma once

#include <cstdlib>
#include <string>

namespace varnel_test {

inline int threads_under_test()
{
    const char* threads = std::getenv("VARNEL_TEST_THREADS");
    return threads ? std::atoi(threads) : 0;
}

// The same for a command line of the program: nothing, or the setting.
inline std::string thread_setting()
{
    const int threads = threads_under_test();
    return threads > 0 ? " ga_threads " + std::to_string(threads) : "";
}

// Standard error without the advice that the threads asked for are more
// than the processors (when the tests run the search on more threads than
// the machine has): the one line a thread count may add.
inline std::string without_thread_advice(std::string err)
{
    const std::string advice = "warning : スレッド数 ";
    for (size_t at = err.find(advice); at != std::string::npos; at = err.find(advice, at)) {
        const size_t end = err.find('\n', at);
        err.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return err;
}

} // namespace varnel_test
