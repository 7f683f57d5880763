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
#include <sstream>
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
const fs::path EXAMPLES = fs::path(VARNEL_SOURCE_DIR) / "examples";
// Two continuations of lucian60.log (levels 2-60) to level 120, each
// planned from its end for other targets.
const char* const CONTINUATIONS[] = {"lucian60_to120_stab.log", "lucian60_to120_dex.log"};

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
        fs::copy_file(EXAMPLES / "lucian_level60.log", dir / "lucian60.log");
        for (const char* log : CONTINUATIONS)
            fs::copy_file(RECORDED / log, dir / log);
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
// settings; two characters from two other formats; a log and its
// continuation, and two continuations of one log (--history).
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
                           {"--compare", "lucian.oresim.log", "mira.talessimu.log", "level", "40", "stat_min_S", "30"}},
        RecordedComparison{"continued_log", {"--compare", "lucian60.log", "lucian60_to120_stab.log"}},
        RecordedComparison{"continued_history",
                           {"--compare", "--history", "lucian60.log", "lucian60_to120_stab.log", "lucian60_to120_dex.log"}}),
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

// A plan whose log starts after level 2 goes on from the state of what
// plans the levels before it: --history's log (unless the other plan plans
// them alike: then that plan, by name), else the other plan; else the
// settings give its start state, and what it leaves out is told.  What
// cannot be continued is refused with the command line's statuses.
TEST_F(Compare, AContinuedLogGoesOnFromTheOtherPlanOrTheHistory)
{
    std::string short40;
    std::istringstream lines(varnel_test::read_file(dir / "lucian60.log"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Lv 41", 0) != 0 && line.rfind("Lv 5", 0) != 0)
            short40 += line + "\n";
    varnel_test::write_file(dir / "lucian40.log", short40);
    varnel_test::write_file(dir / "notes.txt", "no plan here\n");
    const std::string stab = CONTINUATIONS[0];
    const std::string dex = CONTINUATIONS[1];
    const std::string left_out = ": 読み込んだ育成計画には Lv 2-60 がありません";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* a;  // what each continues: "A", "B", "history", or "" for nothing
        const char* b;
        std::vector<std::string> told;    // on standard output or error
        std::vector<std::string> untold;
    } cases[] = {
        {{"lucian60.log", stab}, 0, "", "A", {"info : B: A (lucian60.log) の Lv 60 の状態から"}, {left_out}},
        {{stab, "lucian60.log"}, 0, "B", "", {"info : A: B (lucian60.log) の Lv 60 の状態から"}, {left_out}},
        {{stab, dex}, 0, "", "", {"A" + left_out, "B" + left_out, "info : B: 前のログの続きなら、--history で"}, {}},
        {{"--history", "lucian60.log", stab, dex}, 0, "history", "history",
         {"info : A: --history lucian60.log の Lv 60", "info : B: --history lucian60.log の Lv 60"}, {left_out}},
        {{"--history", "lucian60.log", "lucian60.log", stab}, 0, "", "A", {"info : B: A (lucian60.log) の Lv 60"},
         {"--history のログ"}},
        {{"--history", "lucian.oresim.log", "lucian60.log", stab}, 0, "", "history",
         {"info : B: --history lucian.oresim.log の Lv 60"}, {}},
        {{stab, dex, "init_use", "1", "init_level", "60", "init_stat_S", "42"}, 0, "", "", {}, {left_out}},
        {{"--history", "lucian60.log", "lucian60.log", "ispin_report.log"}, 0, "", "",
         {"info : --history のログ(lucian60.log)はどちらの計画の続きにも使いませんでした"}, {}},
        {{"--history", "lucian40.log", stab, dex}, 2, "", "",
         {"A: 読み込んだ計画(--history lucian40.log)には Lv 41-60 がないため"}, {}},
        {{stab, dex, "init_from_import", "1"}, 2, "", "",
         {"A: 読み込んだ計画(import_varnel " + stab + ")には Lv 2-60 がないため", "info : 比べる計画の続きは"}, {}},
        {{"--history", "missing.log", stab, dex}, 255, "", "", {"ログファイルが開けません : missing.log"}, {}},
        {{"--history", "notes.txt", stab, dex}, 2, "", "", {"--history: どの形式の育成計画としても"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--compare"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"export_json", "c.json"});
        const ProcessResult r = run(args);
        const std::string said = c.args[0] + " " + c.args[1] + " " + c.args[2 % c.args.size()];
        EXPECT_EQ(r.status, c.status) << said << "\n" << r.out << r.err;
        for (const std::string& part : c.told)
            EXPECT_NE((r.out + r.err).find(part), std::string::npos) << said << ": " << part << "\n" << r.out << r.err;
        for (const std::string& part : c.untold)
            EXPECT_EQ(r.err.find(part), std::string::npos) << said << ": " << part << "\n" << r.err;
        EXPECT_EQ(fs::exists(dir / "c.json"), c.status == 0) << said;
        if (c.status != 0)
            continue;
        const json comparison = document("c.json");
        ASSERT_TRUE(comparison.is_object()) << said;
        const char* const expected[2] = {c.a, c.b};
        for (int side = 0; side < 2; side++) {
            const json& continues = comparison["plans"][side]["continues"];
            EXPECT_EQ(continues.is_null() ? "" : continues["from"].get<std::string>(), expected[side]) << said;
        }
        fs::remove(dir / "c.json");
    }
}

// A log and its continuation lie on one level axis: the continuation's
// levels before its start are the log's own (nothing differs there), its
// start state is the log's end in whole points, and its half of the
// comparison is the evaluate-only run of the continuation from that log.
TEST_F(Compare, AContinuationIsEvaluatedAsItsContinuationRun)
{
    varnel_test::write_file(dir / "targets.cfg",
                            "level 120\nstat_min_S 90\nstat_min_H 70\nstat_min_F 72\nstat_min_X 60\nstat_min_A 13\n");
    const std::string stab = CONTINUATIONS[0];
    const ProcessResult alone = run({"-c", "empty.cfg", "import_varnel", "lucian60.log", "init_from_import", "1",
                                     "import_settings", "0", "import_varnel", stab, "-c", "targets.cfg",
                                     "opt_evaluate_only", "1", "export_json", "alone.json"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    const ProcessResult compared =
        run({"--compare", "lucian60.log", stab, "-c", "targets.cfg", "export_json", "c.json"});
    ASSERT_EQ(compared.status, 0) << compared.err;
    const json comparison = document("c.json");
    ASSERT_TRUE(comparison.is_object());
    json b = comparison["plans"][1]["plan"];
    json expected = document("alone.json");
    // Only the names of the log continued differ: A here, the import there.
    EXPECT_EQ(b["history"]["source"], "A (lucian60.log)");
    for (json* plan : {&b, &expected}) {
        plan->at("history").erase("source");
        plan->erase("notes");
    }
    EXPECT_EQ(b, expected);
    for (const json& part : comparison["axis"])
        EXPECT_EQ(part["differ"].get<bool>(), part["first"].get<int>() > 60) << part;
    EXPECT_EQ(comparison["first_difference"]["level"], 61);
    EXPECT_EQ(comparison["plans"][1]["continues"]["level"], 60);
    for (const json& row : comparison["levels"]) {
        if (row["level"] == 60) {
            EXPECT_EQ(row["difference"]["stats"], json::array({0, 0, 0, 0, 0, -0.5, 0})) << "DEX 21.50 starts as 21";
        }
    }
}
