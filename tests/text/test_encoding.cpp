// The conversions between UTF-8 and Shift_JIS texts.
#include "text/Encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A UTF-8 literal as bytes; every other literal here is Shift_JIS.
std::string as_utf8(const char* text)
{
    return reinterpret_cast<const char*>(text);
}

} // namespace

TEST(Encoding, Utf8InputBecomesShiftJis)
{
    const struct {
        std::string input;
        bool converted;
        std::string expected;
    } cases[] = {
        {as_utf8(u8"ignored_xien 白魔法\n"), true, "ignored_xien 白魔法\n"},
        {"\xEF\xBB\xBF" + as_utf8(u8"level 50 # 目標\n"), true, "level 50 # 目標\n"},
        {"\xEF\xBB\xBFlevel 50\n", true, "level 50\n"},  // the mark alone makes it UTF-8
        {"level 50\n", false, "level 50\n"},              // plain ASCII stays as it is
        {"ignored_xien 白魔法\n", false, "ignored_xien 白魔法\n"},  // Shift_JIS is no UTF-8
        // valid UTF-8 followed by a Shift_JIS line: not UTF-8 as a whole
        {as_utf8(u8"level 50 # 目標\n") + "ignored_xien 白魔法\n", false,
         as_utf8(u8"level 50 # 目標\n") + "ignored_xien 白魔法\n"},
        {"a\xC0\xAF", false, "a\xC0\xAF"},          // an overlong form
        {"a\xED\xA0\x80", false, "a\xED\xA0\x80"},  // a surrogate
        {as_utf8(u8"ルシアン／斬り型"), true, "ルシアン／斬り型"},
        {as_utf8(u8"ｱｲｳ"), true, "\xB1\xB2\xB3"},  // half-width katakana are one byte
    };
    for (const auto& c : cases) {
        std::string text = c.input;
        const InputConversion conversion = utf8_input_to_sjis(text);
        EXPECT_EQ(conversion.converted, c.converted) << c.input;
        EXPECT_EQ(text, c.expected) << c.input;
        EXPECT_TRUE(conversion.replaced_lines.empty());
    }
}

TEST(Encoding, CharactersWithoutShiftJisFormAreReplaced)
{
    std::string text = as_utf8(u8"level 50\nstyle é1\n# 😀 and 😀\n");
    const InputConversion conversion = utf8_input_to_sjis(text);
    EXPECT_TRUE(conversion.converted);
    EXPECT_EQ(text, "level 50\nstyle ?1\n# ? and ?\n");
    EXPECT_EQ(conversion.replaced_lines, (std::vector<int>{2, 3, 3}));
}

TEST(Encoding, ATextCutAtTheSizeLimitMayEndInsideACharacter)
{
    const std::string full = as_utf8(u8"白魔法");
    std::string cut = full.substr(0, full.size() - 1);
    EXPECT_FALSE(utf8_input_to_sjis(cut).converted);
    cut = full.substr(0, full.size() - 1);
    EXPECT_TRUE(utf8_input_to_sjis(cut, true).converted);
    EXPECT_EQ(cut, "白魔");
}

TEST(Encoding, ShiftJisOutputBecomesUtf8)
{
    EXPECT_EQ(sjis_to_utf8("HP     = (99.99%の確率で) 平均\n"), as_utf8(u8"HP     = (99.99%の確率で) 平均\n"));
    EXPECT_EQ(sjis_to_utf8("\xB1 \x81"), as_utf8(u8"ｱ ?"));  // a lead byte without its second byte
    EXPECT_EQ(display_name(as_utf8(u8"結果.txt").c_str()), "結果.txt");
    EXPECT_EQ(display_name("plain.txt"), "plain.txt");
}
