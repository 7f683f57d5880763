// Planning from where the player stands: imports that work or refuse (and
// say why), the continuation of a log (init_from_import), imports that
// read only their plan (import_settings 0), and what the run tells about
// the settings before the search.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"

namespace fs = std::filesystem;
using varnel_test::ProcessOptions;
using varnel_test::ProcessResult;

namespace {

const fs::path EXAMPLES = fs::path(VARNEL_SOURCE_DIR) / "examples";
const fs::path RUNS = fs::path(VARNEL_SOURCE_DIR) / "tests" / "fixtures" / "runs";
const std::string DASHES = std::string(70, '-') + "\n";
const std::string SEPARATOR = std::string(45, '-') + "\n\n";
const std::vector<std::string> SHORT = {"ga_generation", "20"};

class Continue : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-continue"};
    const fs::path& dir = scratch.path();

    void SetUp() override
    {
        fs::copy_file(EXAMPLES / "lucian_level60.log", dir / "lucian60.log");
        fs::copy_file(RUNS / "lucian.oresim.log", dir / "lucian.oresim.log");
        // The log without its band of levels 30-40.
        std::string gap;
        std::istringstream lines(read("lucian60.log"));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Lv 30 - Lv 40", 0) != 0)
                gap += line + "\n";
        varnel_test::write_file(dir / "gap.log", gap);
    }

    ProcessResult run(std::vector<std::string> args)
    {
        ProcessOptions options;
        options.directory = dir.string();
        args.insert(args.begin(), {"-c", "/dev/null"});
        args.insert(args.end(), SHORT.begin(), SHORT.end());
        options.args = args;
        return varnel_test::run_process(varnel_test::program_under_test(), options);
    }

    std::string read(const std::string& name) { return varnel_test::read_file(dir / name); }
};

std::string score_of(const std::string& out)
{
    const size_t at = out.rfind("score = ");
    return at == std::string::npos ? "" : out.substr(at);
}

// The band rows of a report: "Lv 61 - Lv 70 | ...".
std::vector<std::string> band_rows(const std::string& out)
{
    std::vector<std::string> rows;
    const std::regex row("Lv[ 0-9]+- Lv[ 0-9]+\\|.*");
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, row))
            rows.push_back(line);
    return rows;
}

std::string after_report(const std::string& out)
{
    const size_t at = out.find(SEPARATOR);
    return at == std::string::npos ? "" : out.substr(at + SEPARATOR.size());
}

} // namespace

// Every way an import or a start state can go wrong, with the line on
// standard output (a refusal comes after the 70 dashes, as the other
// refusals), what standard error adds and the exit status.  Nothing is
// searched or written after a refusal.
TEST_F(Continue, EachFaultGivesItsDiagnosticAndStatus)
{
    fs::create_directories(dir / "sub");
    fs::copy_file(EXAMPLES / "lucian_level60.log", dir / "sub" / "beside.log");
    varnel_test::write_file(dir / "sub" / "run.cfg", "import_varnel beside.log\n");
    varnel_test::write_file(dir / "notes.txt", "no plan here\n");
    // The standard output of a run saved to a file: progress beyond the
    // 64 KiB a log is read up to, and no report at its end.
    std::string progress = "Varnel for TalesWeaver\nVersion 1.17\n";
    while (progress.size() < 70000)
        progress += "[ 5%] loop =     12 update score = -123456\n";
    varnel_test::write_file(dir / "stopped.txt", progress);
    const struct {
        std::vector<std::string> args;
        std::string out;                // on standard output
        std::vector<std::string> err;   // parts of standard error
        int status;
    } cases[] = {
        {{"import_varnel", "missing.log"},
         "warning : ログファイルが開けません : missing.log\n" + DASHES + "育成計画のログ(import_varnel)を開けません : missing.log\n",
         {"warning : ログファイルが開けません : missing.log\n",
          "error : 育成計画のログ(import_varnel)を開けません : missing.log\n",
          // The folder as the system spells it: its last part is the same.
          "info : 探したフォルダ: ", dir.filename().string() + " (今のフォルダ)\n", "info : そのファイルはありません\n"},
         2},
        {{"-c", "sub/run.cfg"},
         "warning : ログファイルが開けません : beside.log\n" + DASHES + "育成計画のログ(import_varnel)を開けません : beside.log\n",
         {"info : 設定ファイル sub/run.cfg の隣に sub/beside.log があります。"}, 2},
        {{"import_varnel", "lucian.oresim.log"},
         DASHES + "育成計画のログ(import_varnel)から計画を1行も読み取れません : lucian.oresim.log\n",
         {"info : oresim 形式のログとしてなら 4 行の計画が読めます: import_oresim で読み込んでください\n"}, 2},
        {{"import_talessimu", "notes.txt"},
         DASHES + "育成計画のログ(import_talessimu)から計画を1行も読み取れません : notes.txt\n",
         {"info : talessimu 形式の育成計画の行 (Lv ... の行) が1行もありません\n"}, 2},
        {{"import_varnel", "stopped.txt"}, DASHES + "育成計画のログ(import_varnel)から計画を1行も読み取れません : stopped.txt\n",
         {"最後にレポートがありません"}, 2},
        {{"init_from_import", "1", "level", "120"},
         DASHES + "読み込んだ計画の続きから計画する設定(init_from_import)は育成計画を読み込んだときだけ使えます"
                  "(import_varnel, import_oresim, import_saibunpai, import_talessimu)\n",
         {}, 2},
        {{"import_varnel", "lucian60.log", "init_from_import", "1", "init_level", "70", "level", "120"},
         DASHES + "初期状態キャラクターレベル(70)は読み込んだ計画の1から60の範囲でなければなりません\n", {}, 2},
        {{"import_varnel", "gap.log", "init_from_import", "1", "level", "120"},
         DASHES + "読み込んだ計画(import_varnel gap.log)には Lv 30-40 がないため、その続きからは計画できません\n", {}, 2},
        {{"import_varnel", "lucian60.log", "init_from_import", "1"},
         DASHES + "初期状態キャラクターレベル(60)は1から59の範囲でなければなりません\n",
         {"info : init_from_import の初期状態は import_varnel lucian60.log の Lv 60 の状態です"}, 2},
        {{"import_varnel", "lucian60.log", "init_use", "1", "init_level", "60", "level", "120", "init_xien", u8"白魔法"},
         DASHES + "初期状態の系統(白魔法)はルシアンの系統ではありません\n", {"info : init_xienで使える値は 火炎系, "}, 2},
        {{"import_varnel", "lucian60.log", "ignored_stat", "A", "ignored_xien", u8"剣系"},
         "",
         {"info : 読み込んだ計画は除外した系統 剣系 を Lv 2-40 で使っています。",
          "info : 読み込んだ計画は除外したステータス AGI を Lv 55, Lv 58-60 で使っています。"},
         0},
        {{"init_use", "1", "init_level", "10"}, "",
         {"warning : init_use の初期状態のステータスが指定されていないため、すべて 0 から計画します",
          "info : レポートの HP、MP、SP、Weight は計画するレベルで増える分だけです"},
         0},
        {{"stat_min_X", "250", "level", "30"}, "",
         {"warning : DEX の目標 250 には届きません: すべてのレベルとポイントを使っても ",
          "info : DEX は目標 250 に "},
         0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"export_json", "plan.json"});
        const ProcessResult r = run(args);
        const std::string said = c.args[0] + " " + c.args[1];
        EXPECT_EQ(r.status, c.status) << said << "\n" << r.err;
        const std::string printed = r.out.substr(std::string("Varnel for TalesWeaver\nVersion 1.17\n").size());
        if (c.status == 2) {
            EXPECT_EQ(printed, c.out) << said;
        }
        for (const std::string& part : c.err)
            EXPECT_NE(r.err.find(part), std::string::npos) << said << ": " << part << "\n" << r.err;
        EXPECT_EQ(fs::exists(dir / "plan.json"), c.status == 0) << said;
        fs::remove(dir / "plan.json");
    }
}

// A report saved from the standard output of a long search (progress
// beyond the first 64 KiB) imports as the report it ends with.
TEST_F(Continue, AReportSavedFromTheOutputImportsFromItsEnd)
{
    const std::string report = after_report(varnel_test::read_file(RUNS / "ispin_plain.out"));
    std::string saved = "Varnel for TalesWeaver\nVersion 1.17\n";
    while (saved.size() < 80000)
        saved += "[ 5%]\r[ 6%] loop =     12 update score = -123456\n";
    varnel_test::write_file(dir / "saved.txt", saved + SEPARATOR + report);
    varnel_test::write_file(dir / "report.txt", report);
    const ProcessResult from_saved = run({"import_varnel", "saved.txt", "opt_evaluate_only", "1"});
    const ProcessResult from_report = run({"import_varnel", "report.txt", "opt_evaluate_only", "1"});
    EXPECT_EQ(from_saved.status, 0) << from_saved.err;
    EXPECT_FALSE(band_rows(from_report.out).empty());
    EXPECT_EQ(from_saved.out, from_report.out);
}

// A 60-level log continued to 120 plans levels 61-120 only, from the
// log's end (stats in whole points, rounded down), and the plan exported
// imports back and evaluates to the same score.
TEST_F(Continue, ALogContinuedPlansOnlyTheLevelsAfterItAndImportsBack)
{
    const std::vector<std::string> continued = {"import_varnel", "lucian60.log", "init_from_import", "1",
                                                "level", "120"};
    std::vector<std::string> args = continued;
    args.insert(args.end(), {"export_varnel", "plan.txt", "export_json", "plan.json"});
    const ProcessResult planned = run(args);
    ASSERT_EQ(planned.status, 0) << planned.err;
    const std::vector<std::string> rows = band_rows(planned.out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().substr(0, 9), "Lv 61 - L");
    EXPECT_NE(planned.err.find("info : import_varnel lucian60.log の Lv 60 の状態から Lv 120 まで計画します "
                               "(期待値の小数は切り捨てました: DEX 21.50 → 21。init_stat_X で直せます)\n"),
              std::string::npos)
        << planned.err;
    const std::string document = read("plan.json");
    EXPECT_NE(document.find("\"last_level\": 60"), std::string::npos);
    EXPECT_NE(document.find("\"from\": \"initial_state\",\n      \"level\": 60"), std::string::npos);

    args = continued;
    args.insert(args.end(), {"import_settings", "0", "import_varnel", "plan.txt", "opt_evaluate_only", "1"});
    const ProcessResult evaluated = run(args);
    ASSERT_EQ(evaluated.status, 0) << evaluated.err;
    EXPECT_EQ(score_of(evaluated.out), score_of(planned.out));
    EXPECT_EQ(band_rows(evaluated.out), rows);

    // A level given after init_from_import cuts the log there; a stat given
    // after it is the one the character has.
    args = continued;
    args.insert(args.end(), {"init_level", "45", "init_stat_X", "30"});
    const ProcessResult cut = run(args);
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(band_rows(cut.out).front().substr(0, 9), "Lv 46 - L");
    EXPECT_NE(cut.err.find("info : 初期状態: Lv 45、"), std::string::npos) << cut.err;
    EXPECT_NE(cut.err.find(" DEX 30 "), std::string::npos) << cut.err;
}

// import_settings 0 reads only the plan: the player's settings score it,
// wherever the settings file stands.
TEST_F(Continue, AnImportThatReadsOnlyThePlanLeavesTheSettings)
{
    varnel_test::write_file(dir / "my.cfg", "chara 0\nstyle 1\nlevel 60\nstat_min_S 80\nstat_min_X 40\n");
    const ProcessResult after = run({"-c", "my.cfg", "import_settings", "0", "import_varnel", "lucian60.log",
                                     "opt_evaluate_only", "1"});
    const ProcessResult before = run({"import_settings", "0", "import_varnel", "lucian60.log", "-c", "my.cfg",
                                      "opt_evaluate_only", "1"});
    const ProcessResult log_targets = run({"-c", "my.cfg", "import_varnel", "lucian60.log", "opt_evaluate_only", "1"});
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, before.out);
    EXPECT_NE(score_of(after.out), score_of(log_targets.out));
}

// The start state's HP and skill line: the ranges become totals capped as
// the game caps them, and leaving the start state's line costs a switch.
TEST_F(Continue, TheStartStatesHpAndSkillLineCount)
{
    const std::vector<std::string> start = {"chara", "0", "style", "1", "level", "30", "init_use", "1",
                                            "init_level", "29", "init_stat_S", "40", "ga_unit_twice", "0",
                                            "ga_unit_swap", "0", "ga_unit_unif", "5"};
    std::vector<std::string> args = start;
    args.insert(args.end(), {"init_hp", "19990"});
    const ProcessResult hp = run(args);
    ASSERT_EQ(hp.status, 0) << hp.err;
    EXPECT_NE(hp.out.find("HP     = 20000-20000 (99.99%の確率で20000-20000) 平均 20000\n"), std::string::npos) << hp.out;
    EXPECT_EQ(hp.err.find("レポートの HP、"), std::string::npos) << hp.err;
    EXPECT_NE(hp.err.find("レポートの MP、SP、Weight は"), std::string::npos) << hp.err;

    args = start;
    args.insert(args.end(), {"import_varnel", "lucian60.log", "opt_evaluate_only", "1", "init_level", "29"});
    const ProcessResult plain = run(args);
    args.insert(args.end(), {"init_xien", u8"火炎系"});
    const ProcessResult switched = run(args);
    ASSERT_EQ(switched.status, 0) << switched.err;
    // Level 30 of the log is in 剣系: one switch from 火炎系, 50 points.
    const int before = std::stoi(score_of(plain.out).substr(8));
    EXPECT_EQ(std::stoi(score_of(switched.out).substr(8)), before - 50);
}

// An import whose plan leaves planned levels out (a continued log read
// alone, a log with a gap; in a report of the plan as it is, the levels
// after it too) is told on standard error, with the levels and, when its
// first levels are missing, how to give the state it starts from; the
// document and the report page note it; the report does not change.
TEST_F(Continue, APlanThatLeavesLevelsOutSaysWhich)
{
    const fs::path compare = fs::path(VARNEL_SOURCE_DIR) / "tests" / "fixtures" / "compare";
    fs::copy_file(compare / "lucian60_to120_stab.log", dir / "to120.log");
    const std::string head = "warning : 読み込んだ育成計画には Lv 2-60 がありません: ";
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> told;
        bool noted;  // said at all
    } cases[] = {
        {{"import_varnel", "to120.log", "opt_evaluate_only", "1"},
         {head + "そのレベルは 無属性 STAB として評価します。前のログの続きなら",
          "init_from_import 1 と level 120 を書いて", "init_level 60 と今のステータス"},
         true},
        {{"import_varnel", "to120.log"}, {head + "探索はそのレベルを 無属性 STAB から計画します。"}, true},
        {{"import_varnel", "gap.log", "opt_evaluate_only", "1"},
         {"warning : 読み込んだ育成計画には Lv 30-40 がありません: そのレベルは 無属性 STAB として評価します\n"}, true},
        {{"import_varnel", "lucian60.log", "level", "120", "opt_evaluate_only", "1"},
         {"warning : 読み込んだ育成計画には Lv 61-120 がありません: そのレベルは 無属性 STAB として評価します\n"}, true},
        // A search plans on after the log's last level, as it always has.
        {{"import_varnel", "lucian60.log", "level", "120"}, {}, false},
        {{"import_varnel", "lucian60.log", "init_from_import", "1", "level", "120", "import_settings", "0",
          "import_varnel", "to120.log", "opt_evaluate_only", "1"},
         {}, false},
        {{"import_varnel", "to120.log", "init_use", "1", "init_level", "60", "init_stat_S", "42", "opt_evaluate_only",
          "1"},
         {}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"export_json", "plan.json", "export_html", "plan.html"});
        const ProcessResult r = run(args);
        const std::string said = c.args[1] + " " + c.args[c.args.size() - 1];
        ASSERT_EQ(r.status, 0) << said << "\n" << r.err;
        for (const std::string& part : c.told)
            EXPECT_NE(r.err.find(part), std::string::npos) << said << ": " << part << "\n" << r.err;
        EXPECT_EQ(r.err.find("がありません: ") != std::string::npos, c.noted) << said << "\n" << r.err;
        EXPECT_EQ(r.out.find("がありません"), std::string::npos) << said;
        const std::string document = read("plan.json");
        EXPECT_EQ(document.find("\"kind\": \"unplanned\"") != std::string::npos, c.noted) << said;
        EXPECT_EQ(read("plan.html").find(u8"がありません: ") != std::string::npos, c.noted) << said;
    }
}
