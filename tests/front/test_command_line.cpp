// The program as a player runs it: banner, pairs of arguments, the default
// settings file, exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/program_under_test.h"

namespace fs = std::filesystem;

namespace {

const std::string BANNER = "Varnel for TalesWeaver\nVersion 1.17\n";
const std::string DASHES70(70, '-');
constexpr int STATUS_REFUSED = 2;  // the settings were refused

using Result = varnel_test::ProgramResult;

class CommandLine : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-cli"};
    const fs::path& dir = scratch.path();

    void write(const std::string& name, const std::string& text) { varnel_test::write_file(dir / name, text); }

    // Runs the program in the test's own directory with the given arguments.
    Result run(const std::vector<std::string>& args)
    {
        std::string cmd = "cd '" + dir.string() + "' && '" + varnel_test::program_under_test() + "'";
        for (const std::string& a : args)
            cmd += " '" + a + "'";
        return varnel_test::run_command(cmd);
    }

    static std::string rejected(const std::string& message)
    {
        return BANNER + DASHES70 + "\n" + message + "\n";
    }
};

std::string level_range(int level)
{
    return "キャラクターレベル(" + std::to_string(level) + ")は2から255の範囲でなければなりません";
}

} // namespace

TEST_F(CommandLine, MissingDefaultFileEndsWithErrorAndStatusMinusOne)
{
    const Result r = run({});
    EXPECT_EQ(r.out, BANNER + "error : 設定ファイルが開けません : VarnelC.cfg\n");
    EXPECT_EQ(r.status, 255);
}

TEST_F(CommandLine, MissingConfigSwitchFileEndsAtItsPair)
{
    write("VarnelC.cfg", "level 300\n");
    const Result r = run({"level", "50", "-c", "none.cfg"});
    EXPECT_EQ(r.out, BANNER + "error : 設定ファイルが開けません : none.cfg\n");
    EXPECT_EQ(r.status, 255);
}

TEST_F(CommandLine, RejectedSettingsPrintTheMessageUnderSeventyDashes)
{
    write("VarnelC.cfg", "level 300\n");
    const Result r = run({});
    EXPECT_EQ(r.out, rejected(level_range(300)));
    EXPECT_EQ(r.status, STATUS_REFUSED);
    EXPECT_EQ(rejected("x").substr(BANNER.size(), 71), DASHES70 + "\n");
}

TEST_F(CommandLine, PairsApplyInOrder)
{
    write("VarnelC.cfg", "level 1\n");
    write("a.cfg", "level 300\n");
    write("b.cfg", "chara 1\nstyle 3\nga_generation 1\n");
    write("fifty.cfg", "level 50\nga_generation 1\n");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        // a later file overrides an earlier pair, and the default file is not read
        {{"level", "50", "-c", "a.cfg"}, level_range(300)},
        // a later pair overrides the file
        {{"-c", "fifty.cfg", "level", "280"}, level_range(280)},
        // both files are read, in order: b's character and style pass, a's level fails
        {{"-c", "b.cfg", "-c", "a.cfg"}, level_range(300)},
        // "-c" in the second place of a pair is a value: the default file is read
        {{"level", "-c"}, level_range(0)},
        // only the exact "-c" is the switch: -C is an unknown key
        {{"-C", "a.cfg"}, level_range(1)},
        // a "-c" later on still keeps the default file unread
        {{"ga_generation", "1", "-c", "b.cfg"}, "GA世代数(1)は2以上でなければなりません"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.out, rejected(c.message)) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.status, STATUS_REFUSED);
    }
}

TEST_F(CommandLine, LastArgumentWithoutPartner)
{
    write("VarnelC.cfg", "level 300\n");
    Result r = run({"level"});
    EXPECT_EQ(r.out, BANNER + "warning : 値のない引数を無視します : level\n" + DASHES70 + "\n" + level_range(300) + "\n");
    EXPECT_EQ(r.status, STATUS_REFUSED);

    r = run({"level", "20", "-c"});
    EXPECT_EQ(r.out, BANNER + "error : 設定ファイルが開けません : \n");
    EXPECT_EQ(r.status, 255);
}

TEST_F(CommandLine, DirectoryIsNoSettingsFile)
{
    fs::create_directories(dir / "sub.cfg");
    const Result r = run({"-c", "sub.cfg"});
    EXPECT_EQ(r.out, BANNER + "error : 設定ファイルが開けません : sub.cfg\n");
    EXPECT_EQ(r.status, 255);
}

TEST(Literals, ErrorLineBytes)
{
    // "設定ファイルが開けません" in Shift_JIS
    EXPECT_STREQ("設定ファイルが開けません",
                 "\x90\xdd\x92\xe8\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1");
}

TEST_F(CommandLine, HelpAndVersionNeedNoSettings)
{
    Result r = run({"--version"});
    EXPECT_EQ(r.out, BANNER);
    EXPECT_EQ(r.status, 0);
    for (const char* help : {"--help", "-h"}) {
        r = run({help});
        EXPECT_EQ(r.out.rfind("Varnel for TalesWeaver plans", 0), 0u) << help;
        EXPECT_NE(r.out.find("usage: varnel [-c FILE | KEY VALUE] ..."), std::string::npos);
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_NE(r.out.find("\n  3        the memory or a thread the run needed could not be had\n"), std::string::npos);
    // It names the stop requests of the system and where the keys are
    // described: the Windows package holds README.txt.
    const bool windows = varnel_test::windows_program_under_test();
    for (const char* text : {"README.md", "SIGTERM, SIGHUP", "128+N "})
        EXPECT_EQ(r.out.find(text) != std::string::npos, !windows) << text;
    for (const char* text : {"README.txt", "Ctrl-C, Ctrl-Break or closing the console window", "\n  -1  "}) {
        EXPECT_EQ(r.out.find(text) != std::string::npos, windows) << text;
    }
    // with a partner it is an ordinary (unknown) key
    write("VarnelC.cfg", "level 300\n");
    r = run({"--help", "1"});
    EXPECT_EQ(r.out, rejected(level_range(300)));
}

TEST_F(CommandLine, TimeLimitMustBeFiniteAndNotNegative)
{
    write("VarnelC.cfg", "");
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {{"-1", "-1"}, {"-0.5", "-0.5"}, {"nan", "nan"}, {"inf", "inf"}};
    for (const auto& c : cases) {
        const Result r = run({"ga_time_limit", c.value});
        EXPECT_EQ(r.out, rejected(std::string("GA制限時間(") + c.shown + ")は0以上の有限の値でなければなりません"));
    }
}

TEST_F(CommandLine, ExportKeysWriteTheResultAfterTheReport)
{
    write("VarnelC.cfg", "level 30\nga_generation 20\nga_unit_twice 5\nga_unit_unif 5\nga_unit_swap 5\n"
                         "export_oresim o.log\nexport_saibunpai s.log\nexport_talessimu t.log\n");
    Result r = run({});
    EXPECT_EQ(r.status, 0);
    ASSERT_NE(r.out.find("] score = "), std::string::npos);
    const struct {
        const char* file;
        const char* first_line;
        const char* key;
    } files[] = {{"o.log", "LV   1       :\n", "import_oresim"},
                 {"s.log", "[ ルシアン / 物理複合 ]\n", "import_saibunpai"},
                 {"t.log", "ルシアン／物理複合\n", "import_talessimu"}};
    // each file, read back by its import key, plans the same bands as the report
    const size_t report_at = r.out.find("---------------------------------------------\n\n");
    const std::string report = r.out.substr(report_at);
    const std::string rows = report.substr(report.find("Lv  2 -"), report.find("STAB   =") - report.find("Lv  2 -"));
    for (const auto& f : files) {
        std::ifstream in(dir / f.file, std::ios::binary);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first + "\n", f.first_line) << f.file;
        write("again.cfg", std::string(f.key) + " " + f.file + "\nga_generation 2\nga_unit_twice 0\n"
                                                               "ga_unit_unif 0\nga_unit_swap 0\n");
        const Result again = run({"-c", "again.cfg"});
        EXPECT_NE(again.out.find(rows.substr(0, rows.find('|', 20))), std::string::npos) << f.file;
    }
    write("VarnelC.cfg", "level 30\nga_generation 20\nga_unit_twice 5\nga_unit_unif 5\nga_unit_swap 5\n"
                         "export_oresim nodir/o.log\n");
    r = run({});
    EXPECT_NE(r.out.find("] score = "), std::string::npos);
    // the report is printed whole; the warning follows it
    const std::string warning = "\n\nwarning : ログファイルが書き込めません : nodir/o.log\n";
    ASSERT_GT(r.out.size(), warning.size());
    EXPECT_EQ(r.out.substr(r.out.size() - warning.size()), warning);
    EXPECT_LT(r.out.rfind("] score = "), r.out.size() - warning.size());
}
