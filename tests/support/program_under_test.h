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

// Whether that is the Windows program, under wine: tests/windows/run.sh
// names wine and the program in VARNEL_WINE and VARNEL_EXE.
inline bool windows_program_under_test()
{
    return std::getenv("VARNEL_WINE") != nullptr && std::getenv("VARNEL_EXE") != nullptr;
}

} // namespace varnel_test
