// Several searches at once (ga_islands): the program prints the same bytes
// on both streams whatever ga_threads, apart from the measured time, the
// islands' percentages included, and another plan than the one search; a time
// limit while the islands search says where each was, and the report and
// the exports follow.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"
#include "support/threads.h"

namespace {

const char* const SETTINGS = "chara 3\nstyle 9\nlevel 60\nstat_min_X 50\n";

varnel_test::ProcessResult run_islands(const varnel_test::ScratchDirectory& scratch,
                                       std::vector<std::string> pairs)
{
    varnel_test::write_file(scratch.path() / "run.cfg", SETTINGS);
    varnel_test::ProcessOptions options;
    options.directory = scratch.path().string();
    options.args = {"-c", "run.cfg", "opt_polish_deep", "1"};
    options.args.insert(options.args.end(), pairs.begin(), pairs.end());
    return varnel_test::run_process(varnel_test::program_under_test(), options);
}

std::string run(const std::string& islands, const std::string& threads)
{
    varnel_test::ScratchDirectory scratch{"varnel-islands"};
    const varnel_test::ProcessResult r =
        run_islands(scratch, {"ga_islands", islands, "ga_threads", threads, "ga_generation", "300"});
    EXPECT_EQ(r.status, 0) << r.err;
    static const std::regex time(R"(total time [0-9.]+\[s\] avg time [0-9.]+\[ns\])");
    return std::regex_replace(r.out, time, "total time #") + "\n(stderr)\n" + varnel_test::without_thread_advice(r.err);
}

} // namespace

TEST(Islands, SameBytesWhateverTheThreads)
{
    const std::string one = run("3", "1");
    ASSERT_NE(one.find("score = "), std::string::npos) << one;
    // Every percentage of the islands once, before the last trial's lines.
    std::string percentages;
    for (int p = 0; p < 100; p++)
        percentages += (p < 10 ? "[ " : "[") + std::to_string(p) + "%]\r";
    const size_t islands = one.find("[ 0%]\r");
    ASSERT_NE(islands, std::string::npos) << one;
    EXPECT_EQ(one.substr(islands, percentages.size()), percentages);
    EXPECT_EQ(one.compare(islands + percentages.size(), 12, "[ 0%] loop ="), 0) << one;
    for (const char* threads : {"2", "4", "8"})
        EXPECT_EQ(run("3", threads), one) << threads;
    EXPECT_NE(run("1", "4"), one);
}

TEST(Islands, TimeLimitSaysWhereEachIslandWasAndTheExportsFollow)
{
    varnel_test::ScratchDirectory scratch{"varnel-islands-limit"};
    const varnel_test::ProcessResult r =
        run_islands(scratch, {"ga_islands", "4", "ga_threads", "2", "ga_generation", "100000000", "ga_time_limit",
                              "0.5", "export_json", "plan.json", "output_encoding", "utf8"});
    ASSERT_EQ(r.status, 0) << r.err;
    static const std::regex place(
        u8R"(制限時間\(0\.5秒\)で探索を打ち切りました \(島 4 つの探索中: 島1 試行 1/1, [1-9][0-9]*世代; 島2 試行 1/1, [1-9][0-9]*世代; 島3～4 開始前\))");
    EXPECT_TRUE(std::regex_search(r.err, place)) << r.err;
    EXPECT_NE(r.out.find("] score = "), std::string::npos) << r.out;
    const std::string document = varnel_test::read_file(scratch.path() / "plan.json");
    EXPECT_NE(document.find("\"stopped_by\": \"time_limit\""), std::string::npos) << document;
}
