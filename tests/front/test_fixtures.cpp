// Whole runs of the program, compared byte for byte with the recorded
// output in tests/fixtures/runs.  Each case is NAME.cfg with its expected
// output NAME.out; only the two time figures of the report's last line are
// masked, since they measure the machine.  Set VARNEL_RECORD_FIXTURES=1 to
// write the .out files from the current program (then read them through
// before committing them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/program_under_test.h"
#include "support/threads.h"

namespace fs = std::filesystem;

namespace {

const fs::path RUNS = fs::path(VARNEL_SOURCE_DIR) / "tests" / "fixtures" / "runs";

std::string run_case(const std::string& name)
{
    return varnel_test::output_of("cd '" + RUNS.string() + "' && '" + varnel_test::program_under_test() + "' -c '" +
                                  name + ".cfg'" + varnel_test::thread_setting());
}

std::string mask_times(const std::string& out)
{
    static const std::regex times("total time [0-9.]+\\[s\\] avg time [0-9.]+\\[ns\\]");
    return std::regex_replace(out, times, "total time #[s] avg time #[ns]");
}

std::vector<std::string> case_names()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(RUNS)) {
        if (entry.path().extension() == ".cfg")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class RecordedRun : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(RecordedRun, OutputIsUnchanged)
{
    const std::string out = mask_times(run_case(GetParam()));
    const fs::path expected = RUNS / (GetParam() + ".out");
    if (std::getenv("VARNEL_RECORD_FIXTURES")) {
        varnel_test::write_file(expected, out);
        GTEST_SKIP() << "recorded " << expected;
    }
    ASSERT_TRUE(fs::exists(expected)) << expected;
    EXPECT_EQ(out, varnel_test::read_file(expected));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordedRun, ::testing::ValuesIn(case_names()),
                         [](const auto& info) { return info.param; });

TEST(RecordedRun, TimeMaskTouchesOnlyTheTimeFigures)
{
    EXPECT_EQ(mask_times("total time 12.201[s] avg time 40.944[ns] score = 18725\n"),
              "total time #[s] avg time #[ns] score = 18725\n");
}
