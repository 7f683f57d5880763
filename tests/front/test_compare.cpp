// varnel --compare: two plans of any of the four log formats, each
// evaluated as opt_evaluate_only evaluates its import, printed side by
// side in a layout recorded byte for byte (tests/fixtures/compare), and
// written as the comparison's page and document.  Set
// VARNEL_RECORD_FIXTURES=1 to write the .out files from the current program
// (then read them through before committing them).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using varnel_test::ProcessOptions;
using varnel_test::ProcessResult;

namespace {

const fs::path SOURCE = fs::path(VARNEL_SOURCE_DIR) / "tests" / "fixtures";
const fs::path RUNS = SOURCE / "runs";
const fs::path RECORDED = SOURCE / "compare";

// The sample log of each format among the recorded runs.
const struct {
    const char* format;
    const char* log;
} LOGS[] = {{"varnel", "ispin_report.log"},
            {"oresim", "lucian.oresim.log"},
            {"saibunpai", "boris.saibunpai.log"},
            {"talessimu", "mira.talessimu.log"}};

class Compare : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-compare"};
    const fs::path& dir = scratch.path();

    void SetUp() override
    {
        for (const auto& sample : LOGS)
            fs::copy_file(RUNS / sample.log, dir / sample.log);
        fs::copy_file(RUNS / "import_native.cfg", dir / "import_native.cfg");
        fs::copy_file(RUNS / "import_native.out", dir / "import_native.out");
        varnel_test::write_file(dir / "empty.cfg", "");
    }

    ProcessResult run(const std::vector<std::string>& args)
    {
        ProcessOptions options;
        options.directory = dir.string();
        options.args = args;
        return varnel_test::run_process(varnel_test::program_under_test(), options);
    }

    json document(const std::string& name)
    {
        try {
            return json::parse(varnel_test::read_file(dir / name));
        } catch (const json::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
            return nullptr;
        }
    }
};

struct RecordedComparison {
    const char* name;
    std::vector<std::string> args;
};

class RecordedCompare : public Compare, public ::testing::WithParamInterface<RecordedComparison> {};

} // namespace

// The layout the README describes, byte for byte: the plan a stored
// fixture started from against the plan it found (import_native.out, the
// whole output of that run, read as a native log) under that run's
// settings; two characters from two other formats.
TEST_P(RecordedCompare, PrintsTheRecordedLayout)
{
    const ProcessResult result = run(GetParam().args);
    ASSERT_EQ(result.status, 0) << result.err;
    const fs::path expected = RECORDED / (std::string(GetParam().name) + ".out");
    if (std::getenv("VARNEL_RECORD_FIXTURES")) {
        varnel_test::write_file(expected, result.out);
        GTEST_SKIP() << "recorded " << expected;
    }
    EXPECT_EQ(result.out, varnel_test::read_file(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RecordedCompare,
    ::testing::Values(
        RecordedComparison{"stored_fixture",
                           {"--compare", "ispin_report.log", "import_native.out", "-c", "import_native.cfg"}},
        RecordedComparison{"two_characters",
                           {"--compare", "lucian.oresim.log", "mira.talessimu.log", "level", "40", "stat_min_S", "30"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each format is found from the log's content, and each plan's half of the
// comparison is the document an evaluate-only run of its import writes.
TEST_F(Compare, EachPlanIsItsEvaluateOnlyRun)
{
    for (const auto& sample : LOGS) {
        SCOPED_TRACE(sample.log);
        const std::string import_key = std::string("import_") + sample.format;
        const ProcessResult alone = run({import_key, sample.log, "-c", "empty.cfg", "level", "90", "stat_min_H", "20",
                                         "opt_evaluate_only", "1", "export_json", "alone.json"});
        ASSERT_EQ(alone.status, 0) << alone.err;
        const ProcessResult compared = run({"--compare", sample.log, "ispin_report.log", "-c", "empty.cfg", "level",
                                            "90", "stat_min_H", "20", "export_json", "compared.json"});
        ASSERT_EQ(compared.status, 0) << compared.err;
        const json comparison = document("compared.json");
        ASSERT_TRUE(comparison.is_object());
        EXPECT_EQ(comparison["format"], "varnel-comparison");
        EXPECT_EQ(comparison["plans"][0]["log_format"], sample.format);
        EXPECT_EQ(comparison["plans"][1]["log_format"], "varnel");
        EXPECT_EQ(comparison["plans"][0]["plan"], document("alone.json"));
        // The score of the report the evaluate-only run printed is plan A's.
        EXPECT_NE(alone.out.find("score = " + comparison["score"]["a"]["total"].dump() + "\n"), std::string::npos);
    }
}

// A plan compared with itself differs nowhere; the page and the document
// are written, and the exports of a single plan's log are not.
TEST_F(Compare, APlanAgainstItselfDiffersNowhere)
{
    const ProcessResult result = run({"--compare", "mira.talessimu.log", "mira.talessimu.log", "export_html",
                                      "cmp.html", "export_json", "cmp.json", "export_oresim", "cmp.oresim"});
    ASSERT_EQ(result.status, 0) << result.err;
    const json comparison = document("cmp.json");
    ASSERT_TRUE(comparison.is_object());
    EXPECT_TRUE(comparison["first_difference"].is_null());
    EXPECT_TRUE(comparison["settings_differences"].empty());
    EXPECT_EQ(comparison["score"]["difference"]["total"], 0);
    for (const json& part : comparison["axis"])
        EXPECT_FALSE(part["differ"].get<bool>()) << part;
    for (const json& row : comparison["levels"])
        EXPECT_EQ(row["difference"]["stats"], json::array({0, 0, 0, 0, 0, 0, 0})) << row;
    const std::string page = varnel_test::read_file(dir / "cmp.html");
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    for (const char* loads : {"<script", "src=", "@import", "url(http", "<link"})
        EXPECT_EQ(page.find(loads), std::string::npos) << loads;
    EXPECT_NE(page.find("<svg class=\"comparison wide\""), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "cmp.oresim"));
    EXPECT_NE(result.err.find("export_oresim"), std::string::npos) << result.err;
}

// Where the plans part: the first level whose choice differs, and the
// settings each was evaluated under that differ (a log's targets become
// its plan's, unless the settings given set them).
TEST_F(Compare, TellsTheFirstDifferenceAndTheSettingsThatDiffer)
{
    const ProcessResult result = run({"--compare", "ispin_report.log", "import_native.out", "export_json", "c.json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const json comparison = document("c.json");
    ASSERT_TRUE(comparison.is_object());
    EXPECT_EQ(comparison["first_difference"]["level"], 4);
    // A plans to level 60, B to 70: past 60 only B has a state and a choice.
    const json& last = comparison["levels"].back();
    EXPECT_EQ(last["level"], 70);
    EXPECT_TRUE(last["a"].is_null());
    EXPECT_TRUE(last["difference"].is_null());
    EXPECT_FALSE(last["b"].is_null());
    EXPECT_EQ(comparison["axis"].back()["last"], 70);
    EXPECT_TRUE(comparison["axis"].back()["a"].is_null());
    std::vector<std::string> keys;
    for (const json& d : comparison["settings_differences"])
        keys.push_back(d["setting"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"level", "stat_min_S", "stat_min_I", "stat_min_F", "stat_min_X",
                                               "stat_min_A"}));
    const ProcessResult same = run({"--compare", "ispin_report.log", "import_native.out", "-c", "import_native.cfg",
                                    "stat_min_S", "0", "stat_min_I", "0", "stat_min_F", "0", "stat_min_X", "0",
                                    "stat_min_A", "0", "export_json", "same.json"});
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_TRUE(document("same.json")["settings_differences"].empty());
}

// What cannot be compared is said, with the command line's statuses: a
// log that cannot be read (255), one no format finds a plan in, a format
// forced that finds none, a format that does not exist, a missing plan,
// settings refused (2).
TEST_F(Compare, RefusesWhatIsNoPlan)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char* told;
    } cases[] = {
        {{"--compare", "missing.log", "mira.talessimu.log"}, 255, "missing.log"},
        {{"--compare", "mira.talessimu.log", "import_native.cfg"}, 2, "B: "},
        {{"--compare", "--format-b", "oresim", "mira.talessimu.log", "ispin_report.log"}, 2, "(oresim)"},
        {{"--compare", "--format-a", "excel", "mira.talessimu.log", "ispin_report.log"}, 2, "excel"},
        {{"--compare", "mira.talessimu.log"}, 2, "usage: varnel --compare"},
        {{"--compare", "mira.talessimu.log", "ispin_report.log", "level", "300"}, 2, "A: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProcessResult result = run(c.args);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        EXPECT_NE((result.out + result.err).find(c.told), std::string::npos) << result.out << result.err;
        EXPECT_EQ(result.out.find(std::string(45, '-') + "\n\n"), std::string::npos) << result.out;
    }
    // output_encoding among the pairs applies to what is said before any
    // settings could be read, too.
    const ProcessResult utf8 = run({"--compare", "missing.log", "mira.talessimu.log", "output_encoding", "utf8"});
    EXPECT_NE(utf8.out.find(u8"ログファイルが開けません : missing.log"), std::string::npos) << utf8.out;
}

// Formats named for the logs are the ones read; an import key among the
// settings is skipped, so the plans stay the two given.
TEST_F(Compare, ForcedFormatsAndImportKeys)
{
    const ProcessResult result =
        run({"--compare", "--format-a", "talessimu", "--format-b", "varnel", "mira.talessimu.log", "ispin_report.log",
             "import_oresim", "lucian.oresim.log", "export_json", "c.json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const json comparison = document("c.json");
    ASSERT_TRUE(comparison.is_object());
    EXPECT_EQ(comparison["plans"][0]["log_format"], "talessimu");
    EXPECT_EQ(comparison["plans"][1]["log_format"], "varnel");
    EXPECT_EQ(comparison["plans"][0]["plan"]["character"]["index"], 7) << "mira's plan, not lucian's";
    EXPECT_NE(result.err.find("import_oresim"), std::string::npos) << result.err;
}
