// Output read by a person is readable: on a terminal whose locale is UTF-8
// the program prints UTF-8 (from the first line on) and a status line with
// the trial, generation, best score and times; into a pipe it prints the
// program's Shift_JIS bytes and progress lines, whatever the locale.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"
#include "support/pty.h"

namespace fs = std::filesystem;

namespace {

// u8 literals keep their UTF-8 bytes; every other literal of the tests is
// Shift_JIS.
std::string utf8(const char* text)
{
    return text;
}

const std::string SETTINGS = "chara 0\nstyle 1\nlevel 40\nga_generation 300\nga_unit_twice 5\nga_unit_unif 5\n"
                             "ga_unit_swap 5\n";

class Terminal : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-terminal"};
    const fs::path& dir = scratch.path();

    void SetUp() override { varnel_test::write_file(dir / "run.cfg", SETTINGS); }

    varnel_test::TerminalRun on_terminal(const std::string& lang, std::vector<std::string> args = {"-c", "run.cfg"})
    {
        return varnel_test::run_on_terminal(varnel_test::program_under_test(), args, dir.string(), lang);
    }

    varnel_test::ProcessResult through_pipe(std::vector<std::string> args = {"-c", "run.cfg"})
    {
        varnel_test::ProcessOptions options;
        options.directory = dir.string();
        options.args = args;
        return varnel_test::run_process(varnel_test::program_under_test(), options);
    }
};

} // namespace

TEST_F(Terminal, Utf8TerminalGetsUtf8AndAStatusLine)
{
    for (const char* lang : {"ja_JP.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        const varnel_test::TerminalRun r = on_terminal(lang);
        EXPECT_EQ(r.status, 0) << lang;
        EXPECT_NE(r.out.find(utf8(u8"ルシアン/斬り型\nLv     = 40\n")), std::string::npos) << lang;
        EXPECT_NE(r.out.find(utf8(u8"\r\x1b[K[")), std::string::npos) << lang;
        EXPECT_NE(r.out.find(utf8(u8"試行 1/1  世代 ")), std::string::npos) << lang;
        EXPECT_NE(r.out.find("] loop =      0 update score = "), std::string::npos) << lang;
        EXPECT_EQ(r.out.find("\x83\x8b\x83\x56"), std::string::npos) << "no Shift_JIS bytes: " << lang;
    }
}

// The islands of ga_islands show on the status line how many are done,
// their generations and their best score.
TEST_F(Terminal, IslandsShowOnTheStatusLine)
{
    const varnel_test::TerminalRun r = on_terminal(
        "C.utf8", {"-c", "run.cfg", "ga_islands", "3", "ga_generation", "100000000", "ga_time_limit", "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(utf8(u8"\r\x1b[K[ 0%] 島 0/3 完了  世代 ")), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(utf8(u8"/300000000  最高 ")), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("] score = "), std::string::npos) << r.out;
}

// Not UTF-8, or output_encoding given: Shift_JIS, also on a terminal.
TEST_F(Terminal, OtherLocalesAndAGivenEncodingKeepShiftJis)
{
    const varnel_test::TerminalRun c_locale = on_terminal("C");
    EXPECT_NE(c_locale.out.find("ルシアン/斬り型\nLv     = 40\n"), std::string::npos);
    const varnel_test::TerminalRun given = on_terminal("ja_JP.UTF-8", {"-c", "run.cfg", "output_encoding", "sjis"});
    EXPECT_NE(given.out.find("ルシアン/斬り型\nLv     = 40\n"), std::string::npos);
}

// Into a pipe: the bytes of the recorded output, progress lines included,
// whatever the locale says.
TEST_F(Terminal, PipedOutputKeepsTheShiftJisBytes)
{
    const varnel_test::ProcessResult r = through_pipe();
    EXPECT_NE(r.out.find("ルシアン/斬り型\nLv     = 40\n"), std::string::npos);
    EXPECT_EQ(r.out.find("[ 0%] loop =      0 update score = "), std::string("Varnel for TalesWeaver\nVersion 1.17\n").size());
    EXPECT_NE(r.out.find("[ 1%]\r[ 2%]\r"), std::string::npos);
    EXPECT_EQ(r.out.find("\x1b"), std::string::npos);
}

// A message printed before any setting is read follows the same rule, and
// an output_encoding pair of the command line applies to it.
TEST_F(Terminal, EarlyMessagesFollowTheTerminalAndTheCommandLine)
{
    const varnel_test::TerminalRun r = on_terminal("ja_JP.UTF-8", {"level", "50"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(utf8(u8"error : 設定ファイルが開けません : VarnelC.cfg\n")), std::string::npos) << r.out;
    varnel_test::ProcessResult piped = through_pipe({"level", "50", "output_encoding", "utf8"});
    EXPECT_NE(piped.out.find(utf8(u8"error : 設定ファイルが開けません : VarnelC.cfg\n")), std::string::npos)
        << piped.out;
    piped = through_pipe({"level", "50"});
    EXPECT_NE(piped.out.find("error : 設定ファイルが開けません : VarnelC.cfg\n"), std::string::npos);
}

// --list: every character with its styles and skill lines, in the output
// encoding.
TEST_F(Terminal, ListNamesCharactersStylesSkillLinesAndStats)
{
    const varnel_test::ProcessResult r = through_pipe({"--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("chara  8  ティチエル\n    style 24  攻撃型"), std::string::npos);
    EXPECT_NE(r.out.find("    style 19  気功型     (系統 気孔系)\n"), std::string::npos);
    EXPECT_NE(r.out.find("    疾風系    10  30  60  90 120 999 999 999 999 999\n"), std::string::npos);
    EXPECT_NE(r.out.find(" S STAB H HACK I INT F DEF M MR X DEX A AGI\n"), std::string::npos);
    EXPECT_NE(r.out.find("  25 反撃系\n"), std::string::npos);
    const varnel_test::ProcessResult u = through_pipe({"--list", "output_encoding", "utf8"});
    EXPECT_NE(u.out.find(utf8(u8"chara 11  クロエ\n")), std::string::npos);
}
