// UTF-8 settings, logs and output alongside Shift_JIS, as the program reads
// and prints them.
#include <gtest/gtest.h>

#include <iconv.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "config/SettingsReader.h"
#include "support/program.h"
#include "support/program_under_test.h"
#include "text/Encoding.h"

namespace fs = std::filesystem;
using varnel_test::output_of;
using varnel_test::read_file;
using varnel_test::write_file;

namespace {

const fs::path RUNS = fs::path(VARNEL_SOURCE_DIR) / "tests" / "fixtures" / "runs";

// Plain literals here hold Shift_JIS bytes, as the calls of sjis_to_utf8 on them show, while u8
// literals hold UTF-8. This copies the latter byte for byte up to the first NUL and converts
// nothing.
std::string as_utf8(const char* text)
{
    return reinterpret_cast<const char*>(text);
}

// UTF-8 text as UTF-16 with its byte-order mark, as Notepad saves
// "Unicode" (little endian) and "Unicode big endian".
std::string as_utf16(const std::string& utf8, bool little_endian)
{
    // iconv_open takes the target first. Naming the byte order in it keeps iconv from writing a
    // mark of its own, so the return line puts one in front.
    iconv_t cd = iconv_open(little_endian ? "UTF-16LE" : "UTF-16BE", "UTF-8");
    // One UTF-8 byte becomes at most two bytes of UTF-16, so four per byte leaves ample room and
    // the single iconv call cannot run out of it.
    std::string out(utf8.size() * 4 + 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* to = &out[0];
    size_t out_left = out.size();
    iconv(cd, &in, &in_left, &to, &out_left);
    iconv_close(cd);
    // out_left is what iconv left unused. For "ab" the buffer has 2 * 4 + 2 = 10 bytes, 4 are
    // written, 6 are left, and the text is cut to 4.
    out.resize(out.size() - out_left);
    return (little_endian ? std::string("\xFF\xFE") : std::string("\xFE\xFF")) + out;
}

} // namespace

// GoogleTest builds a new fixture for each test, so these members carry nothing from one test to
// the next. Within a test they describe the latest settings_from call.
class EncodingFiles : public ::testing::Test {
protected:
    std::unique_ptr<CGAparam> param = std::make_unique<CGAparam>();
    varnel_test::ScratchDirectory scratch{"varnel-encoding"};
    // A reference into scratch, which therefore has to be declared before it.
    const fs::path& dir = scratch.path();
    // What the last settings file gave besides the settings record.
    bool imported = false;
    RunOutputs outputs;

    // The settings and genome a settings file gives, read from the
    // defaults with nothing imported.
    std::string settings_from(const std::string& bytes, CGAunit& unit)
    {
        *param = CGAparam();
        // What read_config stores through run ends up in *param and unit. Unlike *param, unit is
        // not reset here: a caller that compares genomes passes a fresh one each time.
        RunSettings run(*param, unit);
        const fs::path file = dir / "settings.cfg";
        write_file(file, bytes);
        EXPECT_TRUE(read_config(run, file.string().c_str()));
        // run ends with this call, so what the tests look at afterwards is copied out of it.
        imported = run.imported;
        outputs = run.outputs;
        // Settings and genome become one line of text, so that a single EXPECT_EQ compares two
        // readings and a failure prints both in full.
        std::ostringstream s;
        s << param->m_chara << ' ' << param->m_style << ' ' << param->m_level << ' ' << param->m_ignored_xien << ' '
          << param->m_ignored_stat << ' ' << param->m_opt_random_rate << ' ' << run.imported;
        for (int i = 0; i < STAT_NUM; i++)
            s << ' ' << param->m_stat_min[i] << '/' << param->m_stat_max[i] << '/' << param->m_stat_wei[i];
        for (uint32_t word : unit.m_genom)
            s << ' ' << word;
        return s.str();
    }
};

TEST_F(EncodingFiles, Utf8SettingsGiveTheSameSettingsAsTheirShiftJisTwin)
{
    const std::string sjis = "level 150\nignored_xien 白魔法\nignored_xien 黒魔法\nignored_stat AGI\n"
                             "ignored_xien クロエ\n# 目標\nstat_min_S 120 # 目標\n";
    CGAunit a, b, c;
    const std::string expected = settings_from(sjis, a);
    EXPECT_EQ(settings_from(sjis_to_utf8(sjis), b), expected);
    EXPECT_EQ(settings_from("\xEF\xBB\xBF" + sjis_to_utf8(sjis), c), expected);
    // a UTF-8 comment in front of Shift_JIS lines: mixed, so read as Shift_JIS
    CGAunit d;
    EXPECT_EQ(settings_from(as_utf8(u8"# 目標\n") + sjis, d), expected);
    // Equal texts alone would also come from names that were all ignored alike. The three
    // ignored_xien lines must add up: 64 + 128 + 2048 = 2240, where a later line replacing the
    // earlier ones would leave a single bit.
    EXPECT_EQ(param->m_ignored_xien, (1u << 6) | (1u << 7) | (1u << 11));
    for (bool little_endian : {true, false}) {
        CGAunit e;
        EXPECT_EQ(settings_from(as_utf16(sjis_to_utf8(sjis), little_endian), e), expected) << little_endian;
    }
}

TEST_F(EncodingFiles, Utf8LogsImportLikeTheirShiftJisTwins)
{
    const struct {
        const char* key;
        const char* log;
    } logs[] = {{"import_varnel", "ispin_report.log"},
                {"import_oresim", "lucian.oresim.log"},
                {"import_saibunpai", "boris.saibunpai.log"},
                {"import_talessimu", "mira.talessimu.log"}};
    for (const auto& l : logs) {
        const std::string sjis = read_file(RUNS / l.log);
        write_file(dir / "sjis.log", sjis);
        write_file(dir / "utf8.log", sjis_to_utf8(sjis));
        // The same log a third time, now with a byte-order mark. The settings lines below differ
        // just in the file they name.
        write_file(dir / "utf16.log", as_utf16(sjis_to_utf8(sjis), true));
        CGAunit a, b, c;
        const std::string from_sjis = settings_from(std::string(l.key) + " " + (dir / "sjis.log").string() + "\n", a);
        const std::string from_utf8 = settings_from(std::string(l.key) + " " + (dir / "utf8.log").string() + "\n", b);
        const std::string from_utf16 = settings_from(std::string(l.key) + " " + (dir / "utf16.log").string() + "\n", c);
        EXPECT_EQ(from_utf8, from_sjis) << l.log;
        EXPECT_EQ(from_utf16, from_sjis) << l.log;
        // Three imports that failed in the same way would still compare equal; a non-zero genome
        // word shows that a plan was read.
        EXPECT_NE(a.m_genom[2], 0u) << l.log;
    }
}

TEST_F(EncodingFiles, FileNamesInUtf8SettingsKeepTheirSpelling)
{
    write_file(dir / as_utf8(u8"結果.log"), read_file(RUNS / "ispin_report.log"));
    CGAunit unit;
    // The Japanese comment makes the settings recognisably UTF-8, yet the path must reach the file
    // system with its bytes unchanged: respelled in Shift_JIS it would not match the file written
    // above.
    settings_from(as_utf8(u8"# 育成ログ\nimport_varnel ") + (dir / as_utf8(u8"結果.log")).string() + "\n", unit);
    EXPECT_TRUE(imported);
    EXPECT_EQ(param->m_style, 28);
}

TEST_F(EncodingFiles, OutputEncodingKey)
{
    CGAunit unit;
    settings_from("output_encoding utf8\n", unit);
    EXPECT_EQ(outputs.encoding, OutputEncoding::utf8);
    EXPECT_EQ(outputs.bad_encoding, "");
    // The first line sets a known encoding, so that the check below can tell a bad name that
    // changes nothing from one that resets it.
    settings_from("output_encoding utf8\noutput_encoding EUC-JP\n", unit);
    EXPECT_EQ(outputs.bad_encoding, "EUC-JP");
    EXPECT_EQ(outputs.encoding, OutputEncoding::utf8) << "a bad name leaves the encoding as it was";
    settings_from("output_encoding utf8\noutput_encoding EUC-JP\noutput_encoding sjis\n", unit);
    EXPECT_EQ(outputs.encoding, OutputEncoding::sjis);
    EXPECT_EQ(outputs.bad_encoding, "") << "a good name clears an earlier bad one";
    struct Name {
        const char* name;
        OutputEncoding encoding;
    };
    // Case, hyphen, underscore and the CP932 alias are all accepted. Each name is read into a new
    // RunSettings, so encoding_given cannot be left over from the name before.
    for (const Name& n : {Name{"UTF-8", OutputEncoding::utf8}, Name{"Utf8", OutputEncoding::utf8},
                          Name{"Shift_JIS", OutputEncoding::sjis}, Name{"CP932", OutputEncoding::sjis},
                          Name{"shift-jis", OutputEncoding::sjis}}) {
        settings_from(std::string("output_encoding ") + n.name + "\n", unit);
        EXPECT_EQ(outputs.bad_encoding, "") << n.name;
        EXPECT_EQ(outputs.encoding, n.encoding) << n.name;
        EXPECT_TRUE(outputs.encoding_given) << n.name;
    }
}

TEST(EncodingRun, Utf8OutputIsTheConversionOfTheShiftJisOutput)
{
    const std::string run =
        "cd '" + RUNS.string() + "' && '" + varnel_test::program_under_test() + "' -c chloe_initial_state.cfg";
    // The two runs take different times, so their time figures are masked before comparing. The
    // pattern is plain ASCII and matches in either encoding.
    const std::regex times("total time [0-9.]+\\[s\\] avg time [0-9.]+\\[ns\\]");
    const std::string converted = std::regex_replace(output_of(run + " | iconv -f CP932 -t UTF-8"), times, "#");
    const std::string utf8 = std::regex_replace(output_of(run + " output_encoding utf8"), times, "#");
    EXPECT_EQ(utf8, converted);
    // Two empty outputs would be equal too, so a piece of the real report is looked for as well.
    EXPECT_NE(utf8.find(as_utf8(u8"クロエ/雷術型\nLv     = 90\n")), std::string::npos);
}

TEST(EncodingRun, WarningsNameTheFileAndLine)
{
    varnel_test::ScratchDirectory scratch("varnel-encoding");
    const fs::path cfg = scratch.path() / "warning.cfg";
    write_file(cfg, as_utf8(u8"level 300\n# ok\nstyle 😀\n"));
    const std::string program = "'" + varnel_test::program_under_test() + "'";
    const std::string out = output_of(program + " -c '" + cfg.string() + "' output_encoding utf8");
    EXPECT_EQ(out, as_utf8(u8"Varnel for TalesWeaver\nVersion 1.17\nwarning : Shift_JISにない文字を?に置き換えます : ") +
                       cfg.string() + as_utf8(u8" (3行目)\n") + std::string(70, '-') +
                       as_utf8(u8"\nキャラクターレベル(300)は2から255の範囲でなければなりません\n"));
    // Level 50 replaces the file's 300; otherwise the range message would come instead of the one
    // about the encoding name.
    const std::string bad = output_of(program + " -c '" + cfg.string() + "' level 50 output_encoding utf-16");
    // utf-16 is refused as an output encoding, so the message comes in Shift_JIS and is compared
    // with a plain literal.
    EXPECT_NE(bad.find(std::string(70, '-') + "\n出力文字コード(utf-16)はsjisかutf8でなければなりません\n"),
              std::string::npos);
}

TEST(EncodingRun, CommandLineValuesInUtf8)
{
    varnel_test::ScratchDirectory scratch("varnel-encoding");
    const fs::path& dir = scratch.path();
    write_file(dir / "VarnelC.cfg", "level 300\n");
    const std::string out =
        output_of("cd '" + dir.string() + "' && '" + varnel_test::program_under_test() + "' ignored_xien '" +
                  as_utf8(u8"白魔法") + "' ignored_stat '" + as_utf8(u8"😀") + "'");
    // Arguments count from 1 after the program name: ignored_xien, its value, ignored_stat, then
    // the emoji as the 4th. No output_encoding is given, so the warning is expected in Shift_JIS.
    EXPECT_NE(out.find("warning : Shift_JISにない文字を?に置き換えます : 4番目の引数\n"), std::string::npos) << out;
}
