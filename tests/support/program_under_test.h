// The program the black-box tests run: the one built with them, or the one
// the environment variable VARNEL_PROGRAM names (tests/windows/run.sh runs
// these tests on the Windows build, through wine, that way).
#pragma once

#include <cstdlib>
#include <string>

namespace varnel_test {

inline const std::string& program_under_test()
{
    static const std::string path = [] {
        const char* named = std::getenv("VARNEL_PROGRAM");
        return std::string(named && *named ? named : VARNEL_BINARY);
    }();
    return path;
}

} // namespace varnel_test
