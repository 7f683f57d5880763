// The settings file reader and the key table, applied to one settings record.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/KeyTable.h"
#include "config/SettingsReader.h"
#include "support/scratch_name.h"

namespace fs = std::filesystem;

namespace {

// Each test feeds settings text through a scratch file with read(), or one key and value straight
// to the key table with apply(), and then compares members of a single parameter record. Both
// helpers change the same record and return it, so settings pile up within a test until a fresh
// CGAparam is assigned to it. Google Test builds a new fixture for each test, so nothing carries
// over from one test to the next.
class SettingsFile : public ::testing::Test {
protected:
    std::unique_ptr<CGAparam> param = std::make_unique<CGAparam>();
    CGAunit unit;
    // Bound to the object behind param, so param and unit must be declared before it. Tests reset
    // the record by assigning to *param; replacing the pointer would leave run with a destroyed
    // object.
    RunSettings run{*param, unit};
    fs::path file = varnel_test::scratch_path("varnel-settings", ".cfg");

    // Removing a file that does not exist is no error, so tests that never call read() end cleanly
    // too.
    void TearDown() override { fs::remove(file); }

    CGAparam& read(const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the reader opens the file. Binary mode keeps "\r\n" as the test wrote it, and each call
        // replaces the earlier content.
        std::ofstream(file, std::ios::binary) << text;
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(read_config(run, file.string().c_str()));
        return *param;
    }
    CGAparam& apply(const char* key, const char* value)
    {
        set_param(run, key, value);
        return *param;
    }
};

} // namespace

TEST_F(SettingsFile, LineEndsCommentsAndBlanks)
{
    EXPECT_EQ(read("level 150\r\nchara 3\r\n").m_level, 150);
    EXPECT_EQ(param->m_chara, 3);
    const struct {
        const char* text;
        // 100 is the level of a fresh record, so it means the text set nothing; 0 means a value
        // was taken that does not begin with a number, as with "#150".
        int level;
    } cases[] = {
        {"level 150 # target\n", 150},
        {"level #150\n", 0},
        {"  # level 150\n", 100},       // not a comment: its key is "#"
        {"# level 150\n", 100},
        {"\n\r\n   \t \n", 100},
        {"level 150\nlevel 120\n", 120},
        {"level\tcharacter 77\n", 0},  // extra tokens are ignored; the value is "character"
        {"level 150\nlevel\n", 150},    // a key without a value changes nothing
        {"level 150", 150},             // no line end at the end of the file
    };
    // Without the reset in each round a case would inherit the level before it: "level #150"
    // leaves 0, where the next case expects 100.
    for (const auto& c : cases) {
        *param = CGAparam();
        EXPECT_EQ(read(c.text).m_level, c.level) << c.text;
    }
}

TEST_F(SettingsFile, LongLinesAreReadInPiecesOf1023Bytes)
{
    // Fills the first piece exactly, so the rest of the line is parsed as if it began a line of
    // its own. With one more "x" the second piece would have the key "x" and set no level.
    const std::string filler(1023, 'x');
    EXPECT_EQ(read(filler + " level 77\n").m_level, 77);
    *param = CGAparam();
    // a piece that begins with "#" is skipped like a comment
    EXPECT_EQ(read(filler + "#level 77\n").m_level, 100);
}

TEST_F(SettingsFile, StatKeysSelectTheStatByTheirLastByte)
{
    // The byte before the last is not checked ("stat_minXS" works), and a last byte that names no
    // stat, such as "D", selects index 0.
    const struct {
        const char* key;
        int stat;
    } hits[] = {
        {"stat_min_F", 3}, {"stat_min_D", 0}, {"stat_minXS", 0}, {"stat_min_A", 6},
        {"stat_max_X", 5}, {"stat_wei_M", 4}, {"init_stat_H", 1}, {"init_statxI", 2},
        {"stat_wei_h", 0},  // ten bytes: "h" is no abbreviation, so STAB
    };
    for (const auto& h : hits) {
        *param = CGAparam();
        apply(h.key, "42");
        const std::string k = h.key;
        // Eight bytes tell the three stat_ arrays apart; the init_stat keys, one byte longer, are
        // what remains.
        const int* target = k.compare(0, 8, "stat_min") == 0   ? param->m_stat_min
                            : k.compare(0, 8, "stat_max") == 0 ? param->m_stat_max
                            : k.compare(0, 8, "stat_wei") == 0 ? param->m_stat_wei
                                                               : param->m_init_stat;
        EXPECT_EQ(target[h.stat], 42) << h.key;
    }
}

TEST_F(SettingsFile, KeysOfOtherLengthsMatchNothing)
{
    // "stat_min_ST" is as long as a valid init_stat key, yet must not match by its length alone.
    // "Level" fails by its capital letter.
    for (const char* key : {"stat_min_ST", "stat_min", "init_stat_", "init_stat_SS", "Level", "-c"})
        apply(key, "42");
    // The values of a fresh record: any key above that matched would have left 42 in its place.
    for (int s = 0; s < STAT_NUM; s++) {
        EXPECT_EQ(param->m_stat_min[s], 0);
        EXPECT_EQ(param->m_stat_wei[s], 1);
        EXPECT_EQ(param->m_init_stat[s], 0);
    }
    EXPECT_EQ(param->m_level, 100);
    // Longer than the one-letter weight keys, these two are keys of their own with a fractional
    // value.
    EXPECT_DOUBLE_EQ(apply("stat_wei_hp", "0.3").m_stat_wei_hp, 0.3);
    EXPECT_DOUBLE_EQ(apply("stat_wei_mp", "2.5e-1").m_stat_wei_mp, 0.25);
}

TEST_F(SettingsFile, NumbersReadAsTheStandardLibraryReadsThem)
{
    // Reading stops at the first character that does not fit, so "12.9" gives 12, and no digits
    // give 0. Values out of range end at the limits of int; the lowest is written as a subtraction
    // because 2147483648 is no int literal.
    const struct {
        const char* value;
        int expected;
    } ints[] = {
        {"150", 150}, {"  -7", -7}, {"+12abc", 12}, {"12.9", 12}, {"abc", 0}, {"", 0},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : ints)
        EXPECT_EQ(apply("level", c.value).m_level, c.expected) << c.value;
    // Character names are not looked up for this key: without leading digits they read as 0.
    EXPECT_EQ(apply("chara", "ルシアン").m_chara, 0);
    EXPECT_EQ(apply("chara", "ボリス").m_chara, 0);
    EXPECT_DOUBLE_EQ(apply("ga_mutate_rate", "0.5%").m_ga_mutate_rate, 0.5);
    EXPECT_DOUBLE_EQ(apply("opt_penalty_xien", "x").m_opt_penalty_xien, 0.0);
}

TEST_F(SettingsFile, FlagsAreNonzeroIntegers)
{
    const struct {
        const char* value;
        bool expected;
    } cases[] = {{"true", false}, {"on", false}, {"1", true}, {"-3", true}, {"0", false}};
    // The record is not reset between cases, so "0" after "-3" also shows that a flag already set
    // is cleared again.
    for (const auto& c : cases) {
        EXPECT_EQ(apply("init_use", c.value).m_init_use, c.expected) << c.value;
        EXPECT_EQ(apply("opt_output_fix", c.value).m_opt_output_fix, c.expected) << c.value;
    }
}

TEST_F(SettingsFile, IgnoreKeysAddBits)
{
    // Repeated keys gather here, where a repeated level replaces the earlier one: bits 6 and 7
    // give 64 + 128 = 192.
    read("ignored_xien 白魔法\nignored_xien 黒魔法\nignored_stat AGI\n");
    EXPECT_EQ(param->m_ignored_xien, (1u << 6) | (1u << 7));
    EXPECT_EQ(param->m_ignored_stat, 1u << 6);
    apply("ignored_xien", "クロエ");  // the character name matches first: 11, 槍系
    EXPECT_EQ(param->m_ignored_xien, (1u << 6) | (1u << 7) | (1u << 11));
    apply("ignored_stat", "S");
    // Together with "S" this adds bit 0 and no other: 64 + 1 = 65.
    apply("ignored_stat", "nothing");
    EXPECT_EQ(param->m_ignored_stat, (1u << 6) | 1u);
    apply("ignored_stat", "クロエ/雷術型");  // style 35 is bit 3
    EXPECT_EQ(param->m_ignored_stat, (1u << 6) | 1u | (1u << 3));
}

TEST_F(SettingsFile, EveryKeyWritesItsMember)
{
    // Neighbouring keys get different numbers, such as 11, 12 and 13 for the three ga_unit keys
    // after elite, so a value written to the wrong one of them shows.
    read("chara 4\nstyle 13\nlevel 180\nstat_wei_hp 0.5\nstat_wei_mp 0.25\ninit_use 1\ninit_level 40\n"
         "init_point 9\nopt_output_fix 0\nopt_random_rate 30\nopt_penalty_xien 0.75\nopt_penalty_stat 0.2\n"
         "ga_try_time 3\nga_generation 500\nga_unit_elite 0\nga_unit_twice 11\nga_unit_unif 12\n"
         "ga_unit_swap 13\nga_rank_param 70\nga_mutate_rate 1.5\nga_threads 6\n");
    const CGAparam& p = *param;
    EXPECT_EQ(p.m_chara, 4);
    EXPECT_EQ(p.m_style, 13);
    EXPECT_EQ(p.m_level, 180);
    EXPECT_DOUBLE_EQ(p.m_stat_wei_hp, 0.5);
    EXPECT_DOUBLE_EQ(p.m_stat_wei_mp, 0.25);
    EXPECT_TRUE(p.m_init_use);
    EXPECT_EQ(p.m_init_level, 40);
    EXPECT_EQ(p.m_init_point, 9);
    EXPECT_FALSE(p.m_opt_output_fix);
    EXPECT_EQ(p.m_opt_random_rate, 30);
    EXPECT_DOUBLE_EQ(p.m_opt_penalty_xien, 0.75);
    EXPECT_DOUBLE_EQ(p.m_opt_penalty_stat, 0.2);
    EXPECT_EQ(p.m_ga_try_time, 3);
    EXPECT_EQ(p.m_ga_generation, 500);
    EXPECT_EQ(p.m_ga_unit_elite, 0);
    EXPECT_EQ(p.m_ga_unit_twice, 11);
    EXPECT_EQ(p.m_ga_unit_unif, 12);
    EXPECT_EQ(p.m_ga_unit_swap, 13);
    EXPECT_EQ(p.m_ga_rank_param, 70);
    EXPECT_DOUBLE_EQ(p.m_ga_mutate_rate, 1.5);
    EXPECT_EQ(p.m_ga_threads, 6);
}

TEST_F(SettingsFile, ExportKeysRecordTheirFiles)
{
    read("export_oresim o.txt\nexport_talessimu t.txt\n");
    // The whole map is compared, so an extra entry fails as well.
    const std::map<std::string, std::string> expected{{"export_oresim", "o.txt"}, {"export_talessimu", "t.txt"}};
    EXPECT_EQ(run.outputs.export_path, expected);
}

TEST_F(SettingsFile, MissingFileIsReported)
{
    ::testing::internal::CaptureStdout();
    // Calls the reader directly, since read() would create the file and expect success.
    EXPECT_FALSE(read_config(run, "/nonexistent/varnel.cfg"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "error : 設定ファイルが開けません : /nonexistent/varnel.cfg\n");
}

// Settings a page sent name no file (every file key is refused, by its key
// and line), and what the reader prints for a settings file (a character
// replaced) is told as a diagnostic of its line instead.
TEST_F(SettingsFile, PageSettingsNameNoFileAndPrintNothing)
{
    const std::string text = u8"level 120\nignored_xien 白魔法😀\nimport_oresim /etc/passwd\nexport_json out.json\n";
    ::testing::internal::CaptureStdout();
    read_config_text(run, text, "file.cfg");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "warning : Shift_JISにない文字を?に置き換えます : file.cfg (2行目)\n");
    EXPECT_EQ(run.outputs.export_path["export_json"], "out.json");

    *param = CGAparam();
    // The first reading left level 120 in the record and export_json in run, so the page needs a
    // reset record and settings of its own for the checks below to prove anything.
    RunSettings page{*param, unit};
    // Must be set before the text is read, as it decides how file keys and messages are treated.
    page.from_page = true;
    ::testing::internal::CaptureStdout();
    read_config_text(page, text, "page");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(param->m_level, 120);
    EXPECT_FALSE(page.imported);
    // count() looks without inserting, as operator[] would.
    EXPECT_EQ(page.outputs.export_path.count("export_json"), 0u);
    // ASSERT stops the test here, before the entries are indexed.
    ASSERT_EQ(page.refused.size(), 2u);
    EXPECT_EQ(page.refused[0].key, "import_oresim");
    EXPECT_EQ(page.refused[0].source.line, 3);
    EXPECT_EQ(page.refused[1].key, "export_json");
    ASSERT_FALSE(page.diagnostics.empty());
    EXPECT_EQ(page.diagnostics.back().key, "ignored_xien");
    EXPECT_EQ(page.diagnostics.back().source.line, 2);
    EXPECT_EQ(page.diagnostics.back().text, "Shift_JISにない文字を?に置き換えます");
}

// What a page shows of settings read: values that read back the same.
TEST_F(SettingsFile, ValuesReadBackTheSame)
{
    read("level 77\nstat_wei_hp 0.3\nstat_min_X 40\nignored_xien 火炎系\nignored_xien 白魔法\nignored_stat M\n"
         "opt_random_seed 12\ninit_use 5\n");
    EXPECT_EQ(setting_values(run, "level"), std::vector<std::string>{"77"});
    EXPECT_EQ(setting_values(run, "stat_wei_hp"), std::vector<std::string>{"0.3"});
    EXPECT_EQ(setting_values(run, "stat_min_X"), std::vector<std::string>{"40"});
    // A key that gathers bits gives one value for each.
    EXPECT_EQ(setting_values(run, "ignored_xien"), (std::vector<std::string>{"火炎系", "白魔法"}));
    EXPECT_EQ(setting_values(run, "ignored_stat"), std::vector<std::string>{"M"});
    EXPECT_EQ(setting_values(run, "opt_random_seed"), std::vector<std::string>{"12"});
    // The flag keeps only true or false, so the 5 that was read comes back as 1.
    EXPECT_EQ(setting_values(run, "init_use"), std::vector<std::string>{"1"});
    std::string written;
    // Writes one line per value: a key with several values is repeated, and one with none is left
    // out.
    for (const SettingKey& entry : setting_keys())
        for (const std::string& value : setting_values(run, entry.key))
            written += entry.key + " " + value + "\n";
    // A fresh record, so that equal values can only come from the written text or the defaults.
    auto again = std::make_unique<CGAparam>();
    CGAunit again_unit;
    RunSettings reread{*again, again_unit};
    read_config_text(reread, written, "again");
    // Goes through the whole key table, so keys the text above never set must survive the round
    // trip too.
    for (const SettingKey& entry : setting_keys())
        EXPECT_EQ(setting_values(reread, entry.key), setting_values(run, entry.key)) << entry.key;
}
