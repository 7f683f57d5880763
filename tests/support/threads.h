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

} // namespace varnel_test
