// The player is told of every mistake the settings reader lets through: a
// line on standard error naming the file and line (or the argument), while
// standard output is exactly what the rules make of the mistake, the same
// bytes as the settings the rules read it as.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"

namespace fs = std::filesystem;

namespace {

const std::string SEARCH = "ga_generation 3\nga_unit_twice 3\nga_unit_unif 3\nga_unit_swap 3\n";

long count_of(const std::string& text, const std::string& part)
{
    long n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

std::string masked(const std::string& out)
{
    static const std::regex times("total time [0-9.]+\\[s\\] avg time [0-9.]+\\[ns\\]");
    return std::regex_replace(out, times, "total time #");
}

struct Mistake {
    const char* line;        // the player's line (Shift_JIS)
    const char* read_as;     // the line the rules read it as ("" = no line at all)
    const char* advice;      // what standard error says of it
};

// Each mistake of a new player, as the advice words it.
const Mistake MISTAKES[] = {
    {"levle 40", "", "levle という設定項目はないため無視されます。level のことですか?"},
    {"level=40", "", "level=40 は = で区切られているため読まれません。「level 40」のように半角の空白で区切ってください"},
    {"level: 40", "", "level: は : で区切られているため読まれません。「level 40」のように"},
    {"Level 40", "", "Level という設定項目はないため無視されます。level のことですか? (設定項目は大文字と小文字を区別します)"},
    {"level　40", "", "level　40 は 全角の空白 で区切られているため読まれません"},
    {"level ４０", "level 0", "全角の数字は読めないため、４０ は 0 として扱われます。半角で 40 と書いてください"},
    {"chara ティチエル", "chara 0", "chara には番号を書きます。ティチエル は 0 (ルシアン) として扱われます。ティチエル は chara 8 です"},
    {"level 40abc", "level 40", "level の値 40abc は 40 として扱われます (後ろの abc は読まれません)"},
    {"init_use true", "init_use 0", "init_use は数値で指定します。true は 0 (使わない) として扱われます。使うときは 1 と書いてください"},
    {"stat_min_h 30", "stat_min_S 30", "stat_min_h の h はステータスの略号ではないため、STAB の設定になります。HACK なら大文字の H です"},
    {"stat_min_D 30", "stat_min_S 30", "stat_min_D の D はステータスの略号ではないため、STAB の設定になります。DEF は F、DEX は X です"},
    {"stat_min_HACK 30", "", "stat_min_HACK という設定項目はないため無視されます。stat_min_H のことですか?"},
    {"stat_minXS 30", "stat_min_S 30", "stat_minXS は stat_min_S として読まれます (区切りは _ です)"},
    {"ignored_stat hack", "ignored_stat S", "hack はステータスの名前ではないため、STAB が除外されます。HACK と書いてください"},
    {"ignored_stat Q", "ignored_stat S", "Q はステータスの名前ではないため、STAB が除外されます。"},
    {"ignored_stat ＨＡＣＫ", "ignored_stat S", "ＨＡＣＫ はステータスの名前ではないため、STAB が除外されます。HACK と書いてください"},
    {"ignored_xien 剣系魔", "ignored_xien 無属性", "剣系魔 という系統はないため、無属性 が除外されます。剣系 のことですか?"},
    {"ignored_xien sword", "ignored_xien 無属性", "sword という系統はないため、無属性 が除外されます。"},
    {"ignored_xien クロエ", "ignored_xien 槍系", "クロエ は系統の名前ではないため、槍系 が除外されます。"},
    {"ignored_xien ルシアン", "ignored_xien 無属性", "ルシアン は系統の名前ではないため、無属性 が除外されます。"},
    {"ignored_xien 白魔法", "ignored_xien 白魔法", "ルシアン には 白魔法 の系統がないため、この除外は効果がありません"},
    {"stat_min_F 90\nstat_max_F 60", "stat_min_F 90\nstat_max_F 60",
     "DEF の目標値 90 が最大値 60 を超えているため、目標に届くと評価が下がります"},
    {"stat_min_I 20\nstat_wei_I 0", "stat_min_I 20\nstat_wei_I 0", "INT の重要度が 0 のため、目標値 20 は評価に使われません"},
    {"  # level 90", "", "行の先頭が # でないため、この行はコメントになりません"},
    {"level", "", "level に値がないため、この行は無視されます"},
};

class Advice : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-advice"};
    const fs::path& dir = scratch.path();

    varnel_test::ProcessResult run(const std::string& settings, std::vector<std::string> args = {})
    {
        varnel_test::write_file(dir / "run.cfg", settings);
        varnel_test::ProcessOptions options;
        options.directory = dir.string();
        options.args = {"-c", "run.cfg"};
        options.args.insert(options.args.end(), args.begin(), args.end());
        return varnel_test::run_process(varnel_test::program_under_test(), options);
    }
};

} // namespace

TEST_F(Advice, EachMistakeIsToldAndReadAsTheRulesReadIt)
{
    for (const Mistake& m : MISTAKES) {
        const std::string before = "level 30\n" + SEARCH;
        const varnel_test::ProcessResult told = run(before + m.line + "\n");
        // The advice names the mistake's first line, or, for a weight that
        // drops a target, the weight's line (the last).
        const std::string line = m.line;
        const long first = 1 + std::count(before.begin(), before.end(), '\n');
        const long advised_line =
            first + (line.find("stat_wei") != std::string::npos ? std::count(line.begin(), line.end(), '\n') : 0);
        EXPECT_NE(told.err.find(m.advice), std::string::npos) << m.line << "\n" << told.err;
        EXPECT_NE(told.err.find(" : run.cfg (" + std::to_string(advised_line) + "行目)\n"), std::string::npos)
            << m.line << "\n" << told.err;
        // A refusal is told on standard error too (the output is no terminal).
        EXPECT_EQ(count_of(told.err, " : run.cfg ("), 1) << m.line << "\n" << told.err;
        const varnel_test::ProcessResult plain = run("level 30\n" + SEARCH + m.read_as + "\n");
        EXPECT_EQ(masked(told.out), masked(plain.out)) << m.line;
        EXPECT_EQ(told.status, plain.status) << m.line;
    }
}

// A command-line pair is named by its position among the arguments.
TEST_F(Advice, CommandLineMistakesNameTheArgument)
{
    const varnel_test::ProcessResult r = run(SEARCH, {"levle", "40"});
    EXPECT_NE(r.err.find("warning : levle という設定項目はないため無視されます。level のことですか? : 4番目の引数\n"),
              std::string::npos)
        << r.err;
}

// An import of the right format says nothing.
TEST_F(Advice, ImportOfTheRightFormatIsNotTold)
{
    const fs::path runs = fs::path(VARNEL_SOURCE_DIR) / "tests/fixtures/runs";
    fs::copy_file(runs / "lucian.oresim.log", dir / "lucian.oresim.log");
    const varnel_test::ProcessResult r = run(SEARCH + "import_oresim lucian.oresim.log\n");
    EXPECT_EQ(varnel_test::warnings_in(r.err), "");
    EXPECT_EQ(r.status, 0);
}

// A file full of mistakes gives one line each, up to a limit, and then how
// many more there are.
TEST_F(Advice, ManyMistakesDoNotFloodTheTerminal)
{
    std::string settings = SEARCH;
    for (int k = 0; k < 100; k++)
        settings += "levle 40\n";
    const varnel_test::ProcessResult r = run(settings);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 31);
    EXPECT_NE(r.err.find("warning : ほかに70件の指摘があります\n"), std::string::npos) << r.err;
}

// Refusals whose message names no accepted value get them on a second line;
// a refusal exits with status 2.
TEST_F(Advice, RefusalsSayWhatIsAccepted)
{
    varnel_test::ProcessResult r = run(SEARCH + "chara 8\nstyle 1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("キャラクタースタイル(1)が不正です\n"), std::string::npos);
    EXPECT_NE(r.err.find("info : styleで使える値は ティチエル: 24 攻撃型, 25 補助型, 26 戦闘型 です"), std::string::npos)
        << r.err;
    r = run(SEARCH + "chara 12\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("info : charaで使える値は 0 ルシアン, 1 ボリス,"), std::string::npos) << r.err;
}

// Well-formed settings are warned of nothing.
TEST_F(Advice, GoodSettingsAreWarnedOfNothing)
{
    const fs::path examples = fs::path(VARNEL_SOURCE_DIR) / "examples";
    for (const char* name : {"VarnelC.cfg", "from_level_50.cfg"}) {
        varnel_test::ProcessOptions options;
        options.directory = dir.string();
        options.args = {"-c", (examples / name).string(), "ga_generation", "2"};
        const varnel_test::ProcessResult r = varnel_test::run_process(varnel_test::program_under_test(), options);
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(varnel_test::warnings_in(r.err), "") << name;
    }
}
