// What a run tells of the plan it found after the report: targets the
// random secondary gains may well leave unmet, and HP or MP the score
// counts beyond the game's limits; and the two settings that make the
// search mind them instead.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

const fs::path EXAMPLES = fs::path(VARNEL_SOURCE_DIR) / "examples";

class PlanAdvice : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-plan-advice"};
    const fs::path& dir = scratch.path();
    json document;

    varnel_test::ProcessResult run(const std::vector<std::string>& pairs)
    {
        varnel_test::ProcessOptions options;
        options.directory = dir.string();
        options.args = {"output_encoding", "utf8", "export_json", "plan.json"};
        options.args.insert(options.args.end(), pairs.begin(), pairs.end());
        const varnel_test::ProcessResult r = varnel_test::run_process(varnel_test::program_under_test(), options);
        document = json::parse(varnel_test::read_file(dir / "plan.json"));
        return r;
    }
};

// A mage's plan to level 255, INT then MR in 氷結系, for one who values MP:
// what its expected MP has beyond 5000 counts in the score, and the run
// says how many points; with opt_cap_hpmp the score leaves exactly those
// out and nothing is told.
TEST_F(PlanAdvice, HpAndMpBeyondTheLimitsAreToldOrLeftOut)
{
    varnel_test::write_file(dir / "empty.cfg", "");
    varnel_test::write_file(dir / "mage.log", u8"Lv  2 - Lv130 | 氷結系 / INT\nLv131 - Lv255 | 氷結系 / MR\n");
    const std::vector<std::string> mage = {"-c", "empty.cfg", "import_varnel", "mage.log", "chara", "8", "style",
                                           "24", "level", "255", "stat_wei_mp", "0.1", "opt_evaluate_only", "1"};
    const varnel_test::ProcessResult told = run(mage);
    ASSERT_EQ(told.status, 0) << told.err;
    const json& mp = document["quantities"][1]["distribution"];
    double mean = 0;
    for (size_t i = 0; i < mp["probability"].size(); i++)
        mean += mp["probability"][i].get<double>() * double(mp["first"].get<int>() + int(i));
    ASSERT_GT(mean, 5500);
    const std::regex line(u8"warning : 期待MP (\\d+) はゲームの上限 5000 を超えています: 上限を超える分にスコア (\\d+) 点");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(told.err, m, line)) << told.err;
    EXPECT_NEAR(std::stoi(m[1]), mean, 0.5);
    const int paid = std::stoi(m[2]);
    EXPECT_GT(paid, 0);
    EXPECT_EQ(document["score"]["terms"]["beyond_limit"], 0);
    const int total = document["score"]["total"];

    std::vector<std::string> capped = mage;
    capped.insert(capped.end(), {"opt_cap_hpmp", "1"});
    const varnel_test::ProcessResult quiet = run(capped);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find(u8"はゲームの上限"), std::string::npos) << quiet.err;
    EXPECT_TRUE(document["settings"]["cap_hpmp"].get<bool>());
    EXPECT_EQ(document["score"]["terms"]["beyond_limit"], -paid);
    EXPECT_EQ(document["score"]["total"], total - paid);
}

// The example's plan meets its DEX target on average only; at 95 % the
// search leaves a margin and the chance is told as met.
TEST_F(PlanAdvice, TargetsAtAChanceLeaveAMargin)
{
    const std::vector<std::string> example = {"-c", (EXAMPLES / "VarnelC.cfg").string(), "ga_generation", "3000"};
    const varnel_test::ProcessResult told = run(example);
    ASSERT_EQ(told.status, 0) << told.err;
    const json& dex = document["final"]["stats"][5];
    ASSERT_LT(dex["probability_met"].get<double>(), 0.95);
    EXPECT_NE(told.err.find(u8"warning : DEXが目標40以上になる確率は"), std::string::npos) << told.err;
    EXPECT_NE(told.err.find("info : opt_target_confidence 95"), std::string::npos) << told.err;

    std::vector<std::string> sure = example;
    sure.insert(sure.end(), {"opt_target_confidence", "95"});
    const varnel_test::ProcessResult quiet = run(sure);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(document["settings"]["target_confidence"], 95.0);
    for (const json& stat : document["final"]["stats"]) {
        if (stat["weight"] != 0) {
            EXPECT_GE(stat["probability_met"].get<double>(), 0.95) << stat["key"];
        }
    }
    EXPECT_EQ(quiet.err, "");
}

} // namespace
