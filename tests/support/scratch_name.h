// Names of the files and directories a test makes in the temporary
// directory: ctest runs the tests in parallel processes, and other runs of
// the suite (another build tree, the sanitizer builds) may run on the same
// machine at the same time, so a name holds the test's name and the
// process id.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace varnel_test {

inline std::filesystem::path scratch_path(const std::string& prefix, const std::string& suffix = "")
{
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return std::filesystem::temp_directory_path() /
           (prefix + "-" + test + "-" + std::to_string(getpid()) + suffix);
}

} // namespace varnel_test
