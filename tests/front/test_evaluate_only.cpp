// opt_evaluate_only: the report of exactly the imported plan, no search;
// with the export keys it converts a build log between the four formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"

namespace fs = std::filesystem;
using varnel_test::ProcessOptions;
using varnel_test::ProcessResult;

namespace {

const fs::path RUNS = fs::path(VARNEL_SOURCE_DIR) / "tests" / "fixtures" / "runs";
const std::string BANNER = "Varnel for TalesWeaver\nVersion 1.17\n";
const std::string SEPARATOR = std::string(45, '-') + "\n\n";
const char* const FORMATS[] = {"varnel", "oresim", "saibunpai", "talessimu"};

class EvaluateOnly : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-evaluate-only"};
    const fs::path& dir = scratch.path();

    ProcessResult run(const std::vector<std::string>& args)
    {
        ProcessOptions options;
        options.directory = dir.string();
        options.args = args;
        return varnel_test::run_process(varnel_test::program_under_test(), options);
    }

    std::string read(const std::string& name) { return varnel_test::read_file(dir / name); }
};

// The settings an import sets from the log's final stats, back to their
// defaults, so that the settings file given after it rules alone.
std::vector<std::string> default_targets()
{
    std::vector<std::string> pairs;
    for (const char* stat : {"S", "H", "I", "F", "M", "X", "A"}) {
        pairs.insert(pairs.end(), {std::string("stat_min_") + stat, "0", std::string("stat_max_") + stat, "255",
                                   std::string("stat_wei_") + stat, "1"});
    }
    return pairs;
}

} // namespace

// A recorded search's report, imported with the search's own settings: the
// same report, word for word, but for the time line (no search took
// time) and without a progress line or a seed before it.
TEST_F(EvaluateOnly, ReportsThePlanAsTheSearchReportedIt)
{
    for (const char* name : {"ispin_plain", "chloe_initial_state", "isaac_three_trials", "tichel_no_elite"}) {
        const std::string recorded = varnel_test::read_file(RUNS / (std::string(name) + ".out"));
        const size_t separator = recorded.find(SEPARATOR);
        ASSERT_NE(separator, std::string::npos) << name;
        const std::string report = recorded.substr(separator + SEPARATOR.size());
        varnel_test::write_file(dir / "search.log", report);

        std::vector<std::string> args = {"import_varnel", "search.log"};
        const std::vector<std::string> defaults = default_targets();
        args.insert(args.end(), defaults.begin(), defaults.end());
        args.insert(args.end(), {"-c", (RUNS / (std::string(name) + ".cfg")).string(), "opt_evaluate_only", "1",
                                 "opt_output_fix", "0"});
        const ProcessResult r = run(args);
        EXPECT_EQ(r.status, 0) << name;
        const std::string untimed = std::regex_replace(report, std::regex("total time #\\[s\\] avg time #\\[ns\\]"),
                                                       "total time 0.000[s] avg time 0.000[ns]");
        EXPECT_EQ(r.out, BANNER + SEPARATOR + untimed) << name;
        EXPECT_EQ(varnel_test::warnings_in(r.err), "") << name;
    }
}

TEST_F(EvaluateOnly, IsRefusedWithoutAnImportedPlan)
{
    varnel_test::write_file(dir / "run.cfg", "level 40\n");
    const std::string refusal = BANNER + std::string(70, '-') + "\n" +
                                "評価のみ(opt_evaluate_only)は育成計画を読み込んだときだけ使えます"
                                "(import_varnel, import_oresim, import_saibunpai, import_talessimu)\n";
    ProcessResult r = run({"-c", "run.cfg", "opt_evaluate_only", "1", "export_json", "plan.json"});
    EXPECT_EQ(r.out, refusal);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(dir / "plan.json"));
    // A log that cannot be opened refuses the run for what it is.
    r = run({"-c", "run.cfg", "import_oresim", "missing.log", "opt_evaluate_only", "1"});
    EXPECT_EQ(r.out, BANNER + "warning : ログファイルが開けません : missing.log\n" + std::string(70, '-') +
                         "\n育成計画のログ(import_oresim)を開けません : missing.log\n");
    EXPECT_EQ(r.status, 2);
    // A later 0 takes the flag back.
    r = run({"-c", "run.cfg", "opt_evaluate_only", "1", "ga_generation", "2", "opt_evaluate_only", "0"});
    EXPECT_EQ(r.status, 0);
}

// One plan written in every format; each format read and written as each
// other and back gives the same bytes, and every one of these runs
// reports the same plan.
TEST_F(EvaluateOnly, ConvertsEachFormatToEachOtherAndBack)
{
    varnel_test::write_file(dir / "empty.cfg", "");
    fs::copy_file(RUNS / "ispin_report.log", dir / "ispin_report.log");
    std::vector<std::string> args = {"-c", "empty.cfg", "import_varnel", "ispin_report.log", "opt_evaluate_only", "1"};
    for (const char* format : FORMATS)
        args.insert(args.end(), {std::string("export_") + format, std::string("base.") + format});
    const ProcessResult base = run(args);
    ASSERT_EQ(base.status, 0) << base.out;

    const auto convert = [&](const std::string& from, const std::string& file, const std::string& to,
                             const std::string& into) {
        const ProcessResult r = run({"-c", "empty.cfg", "import_" + from, file, "opt_evaluate_only", "1",
                                     "export_" + to, into});
        EXPECT_EQ(r.status, 0) << from << " -> " << to;
        EXPECT_EQ(r.out, base.out) << from << " -> " << to;
    };
    for (const std::string from : FORMATS) {
        for (const std::string to : FORMATS) {
            if (from == to)
                continue;
            convert(from, "base." + from, to, "there." + to);
            EXPECT_EQ(read("there." + to), read("base." + to)) << from << " -> " << to;
            convert(to, "there." + to, from, "back." + from);
            EXPECT_EQ(read("back." + from), read("base." + from)) << from << " -> " << to << " -> " << from;
        }
    }
}
