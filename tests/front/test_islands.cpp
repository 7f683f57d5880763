// Several searches at once (ga_islands): the program prints the same bytes
// whatever ga_threads, apart from the measured time, and another plan than
// the one search.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"

namespace {

std::string run(const std::string& islands, const std::string& threads)
{
    varnel_test::ScratchDirectory scratch{"varnel-islands"};
    varnel_test::write_file(scratch.path() / "run.cfg", "chara 3\nstyle 9\nlevel 60\nstat_min_X 50\nga_generation 300\n");
    varnel_test::ProcessOptions options;
    options.directory = scratch.path().string();
    options.args = {"-c", "run.cfg", "ga_islands", islands, "ga_threads", threads, "opt_polish_deep", "1"};
    const varnel_test::ProcessResult r = varnel_test::run_process(varnel_test::program_under_test(), options);
    EXPECT_EQ(r.status, 0) << r.err;
    static const std::regex time(R"(total time [0-9.]+\[s\] avg time [0-9.]+\[ns\])");
    return std::regex_replace(r.out, time, "total time #");
}

} // namespace

TEST(Islands, SameBytesWhateverTheThreads)
{
    const std::string one = run("3", "1");
    ASSERT_NE(one.find("score = "), std::string::npos) << one;
    for (const char* threads : {"2", "4", "8"})
        EXPECT_EQ(run("3", threads), one) << threads;
    EXPECT_NE(run("1", "4"), one);
}
