// A file chosen as settings that is none is told apart from a settings
// file in any encoding the reader takes, saying what it looks like.  The
// literals of this file are Shift_JIS, as the program's texts are.
#include <gtest/gtest.h>

#include "imex/LogFormat.h"
#include "support/program.h"
#include "web/SettingsFileLook.h"

namespace {

const std::filesystem::path RUNS = std::filesystem::path(VARNEL_SOURCE_DIR) / "tests" / "fixtures" / "runs";

// ASCII text as UTF-16LE with its byte-order mark, as Notepad saves it.
std::string utf16le(const std::string& ascii)
{
    std::string out = "\xff\xfe";
    for (const char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

} // namespace

TEST(SettingsFileLook, FilesThatAreNoSettingsSayWhatTheyLookLike)
{
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "PNG の画像"},
        {std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10), "JPEG の画像"},
        {"GIF89a\x01\x00", "GIF の画像"},
        {std::string("BM\x36\x10\0\0\0\0\0\0\x36\0\0\0", 14), "BMP の画像"},
        {std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "WebP の画像"},
        {"%PDF-1.7\nlevel 40\n", "PDF の文書"},
        {std::string("PK\x03\x04\x14\0", 6), "ZIP の圧縮ファイル (Office の文書も ZIP です)"},
        {std::string("level 40\n\0\0\0\x01", 13), "文字のファイルではないもの"},
        {"hello\nworld 1\n", "設定のキーがひとつもない文字のファイル"},
    };
    for (const auto& c : cases) {
        const SettingsFileLook look = look_of_settings_file(c.bytes);
        EXPECT_FALSE(look.settings) << c.what;
        EXPECT_EQ(look.what, c.what);
        EXPECT_EQ(look.log, nullptr) << c.what;
    }
    // A build log of each format, which the page can load as what it is.
    const struct {
        const char* file;
        const char* format;
    } logs[] = {{"ispin_report.log", "varnel"}, {"lucian.oresim.log", "oresim"}, {"boris.saibunpai.log", "saibunpai"}, {"mira.talessimu.log", "talessimu"}};
    for (const auto& log : logs) {
        const SettingsFileLook look = look_of_settings_file(varnel_test::read_file(RUNS / log.file));
        EXPECT_FALSE(look.settings) << log.file;
        EXPECT_EQ(look.log, find_log_format(log.format)) << log.file;
        EXPECT_EQ(look.what, find_log_format(log.format)->title + " 形式の育成ログ");
    }
}

TEST(SettingsFileLook, SettingsFilesInAnyEncodingAreTaken)
{
    const std::string cfg = varnel_test::read_file(RUNS / "tichel_no_elite.cfg");
    const std::string cases[] = {
        cfg,
        utf16le("chara 8\r\nlevel 40\r\n"),
        "\xef\xbb\xbfunknown 1\nlevel 40\n",  // UTF-8 with its mark, one key among mistakes
        "",
        "# only a comment\n\n",
        "BMI 22\nlevel 40\n",  // text that begins as a BMP does
    };
    for (const std::string& bytes : cases)
        EXPECT_TRUE(look_of_settings_file(bytes).settings) << bytes;
}
