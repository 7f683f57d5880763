// Single characters between UTF-8 and Shift_JIS: every build converts them
// as glibc's iconv does, so the Windows build (the Windows code-page API)
// prints and reads the same bytes as the Linux build.
#include "platform/Cp932.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A UTF-8 literal as bytes; every other literal here is Shift_JIS.
std::string utf8(const char* text)
{
    return text;
}

// The outcome of one conversion. A character can exist with no bytes, as the dropped language tag
// does, so empty bytes alone do not mean failure.
struct Form {
    bool exists;
    std::string bytes;
};

Form cp932_of(const std::string& character)
{
    Form form{false, ""};
    // The call appends, so the bytes start out empty and end up holding this character's form
    // alone.
    form.exists = append_cp932_of_utf8(character.data(), character.size(), form.bytes);
    return form;
}

Form utf8_of(const std::string& character)
{
    Form form{false, ""};
    // The length is passed along with the data, so a zero second byte from the full sweep still
    // counts as part of the pair.
    form.exists = append_utf8_of_cp932(character.data(), character.size(), form.bytes);
    return form;
}

// Comparing with this also checks that a failed conversion appends nothing.
const Form NONE{false, ""};

// Encodes a code point as UTF-8: the lead byte takes the top bits and each further byte the next
// six. U+7CFB (系) becomes 0xE7 0xB3 0xBB. Surrogates are not filtered here, so the caller has to
// skip them.
std::string utf8_of_code(uint32_t code)
{
    std::string s;
    if (code < 0x80) {
        s += char(code);
    } else if (code < 0x800) {
        s += char(0xC0 | code >> 6);
        s += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        s += char(0xE0 | code >> 12);
        s += char(0x80 | (code >> 6 & 0x3F));
        s += char(0x80 | (code & 0x3F));
    } else {
        s += char(0xF0 | code >> 18);
        s += char(0x80 | (code >> 12 & 0x3F));
        s += char(0x80 | (code >> 6 & 0x3F));
        s += char(0x80 | (code & 0x3F));
    }
    return s;
}

// FNV-1a over every outcome in order, each ended by a mark.
struct Digest {
    uint64_t value = 14695981039346656037ull;
    void add(const Form& form)
    {
        // Keeps a dropped character (1, then the mark) apart from one without a form (0, then the
        // mark).
        add_byte(form.exists ? 1 : 0);
        for (const char c : form.bytes)
            add_byte(static_cast<unsigned char>(c));
        // 0xFF occurs in neither UTF-8 nor a Shift_JIS form, so bytes cannot move from one outcome
        // to the next without changing the digest.
        add_byte(0xFF);
    }
    void add_byte(unsigned char byte)
    {
        // The exclusive or comes before the multiplication, and the product wraps at 64 bits. Both
        // are part of the recorded values.
        value = (value ^ byte) * 1099511628211ull;
    }
};

bool is_lead_byte(int byte)
{
    // The gap between the ranges holds the one-byte half-width katakana, such as 0xB1 for ｱ.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace

TEST(Cp932, CharactersToShiftJis)
{
    // Several characters may share one code: ～ and 〜 both give 0x8160, which reads back as ～ only.
    const struct {
        const char* character;
        Form form;
        const char* what;
    } cases[] = {
        {u8"A", {true, "A"}, "ASCII"},
        {u8"ア", {true, "\x83\x41"}, "katakana"},
        {u8"ｱ", {true, "\xB1"}, "half-width katakana, one byte"},
        {u8"系", {true, "\x8C\x6E"}, "kanji"},
        {u8"①", {true, "\x87\x40"}, "NEC special character"},
        {u8"ⅰ", {true, "\xFA\x40"}, "of two codes, the IBM extension's"},
        {u8"≒", {true, "\x81\xE0"}, "of two codes, JIS X 0208's"},
        {u8"髙", {true, "\xFB\xFC"}, "IBM extension"},
        {u8"\uE000", {true, "\xF0\x40"}, "user-defined area"},
        {u8"～", {true, "\x81\x60"}, "full-width tilde"},
        {u8"〜", {true, "\x81\x60"}, "wave dash, one way as ～"},
        {u8"—", {true, "\x81\x5C"}, "em dash, one way as ―"},
        {u8"−", {true, "\x81\x7C"}, "minus sign, one way as －"},
        {u8"‖", {true, "\x81\x61"}, "double vertical line, one way as ∥"},
        {u8"¢", {true, "\x81\x91"}, "cent sign, one way as ￠"},
        {u8"£", {true, "\x81\x92"}, "pound sign, one way as ￡"},
        {u8"¬", {true, "\x81\xCA"}, "not sign, one way as ￢"},
        {u8"¥", {true, "\x5C"}, "yen sign, one way as 0x5C"},
        {u8"‾", {true, "\x7E"}, "overline, one way as 0x7E"},
        {u8"\U000E0041", {true, ""}, "a language tag, dropped"},
        {u8"é", NONE, "no best fit to e"},
        {u8"😀", NONE, "beyond the BMP"},
        {u8"𠮷", NONE, "a kanji without a form"},
        {u8"\u0080", NONE, "a C1 control, which Windows maps to 0x80"},
        {u8"\uF8F0", NONE, "private use, which Windows maps to 0xA0"},
    };
    for (const auto& c : cases) {
        const Form form = cp932_of(utf8(c.character));
        EXPECT_EQ(form.exists, c.form.exists) << c.what;
        EXPECT_EQ(form.bytes, c.form.bytes) << c.what;
    }
}

TEST(Cp932, ShiftJisToCharacters)
{
    // Several codes may also share one character: 0xEEEF and 0xFA40 both read as ⅰ, which is
    // written only as 0xFA40.
    const struct {
        const char* sjis;
        Form form;
        const char* what;
    } cases[] = {
        {"\x83\x41", {true, u8"ア"}, "katakana"},
        {"\xB1", {true, u8"ｱ"}, "half-width katakana"},
        {"\x5C", {true, "\\"}, "0x5C is the backslash"},
        {"\x81\x60", {true, u8"～"}, "0x8160 is the full-width tilde"},
        {"\x81\x5C", {true, u8"―"}, "0x815C is the horizontal bar"},
        {"\x81\x7C", {true, u8"－"}, "0x817C is the full-width hyphen-minus"},
        {"\x87\x40", {true, u8"①"}, "NEC special character"},
        {"\xED\x40", {true, u8"纊"}, "NEC-selected IBM extension"},
        {"\xEE\xEF", {true, u8"ⅰ"}, "NEC-selected IBM extension of a doubled character"},
        {"\xFA\x40", {true, u8"ⅰ"}, "IBM extension"},
        {"\xF0\x40", {true, u8"\uE000"}, "user-defined area"},
        {"\x80", NONE, "0x80, which Windows maps to U+0080"},
        {"\xA0", NONE, "0xA0, which Windows maps to U+F8F0"},
        {"\xFD", NONE, "0xFD"},
        {"\x85\x40", NONE, "an unassigned row"},
        {"\x81\x20", NONE, "a lead byte with a blank"},
    };
    for (const auto& c : cases) {
        const Form form = utf8_of(c.sjis);
        EXPECT_EQ(form.exists, c.form.exists) << c.what;
        EXPECT_EQ(form.bytes, utf8(c.form.bytes.c_str())) << c.what;
    }
}

// Every character and every byte pair, against what glibc's iconv gave
// (recorded from the Linux build): the counts of characters with a form,
// and a digest of all the outcomes, which no table of chosen cases could
// cover.
TEST(Cp932, EveryCharacterAsGlibcConvertsIt)
{
    Digest to_sjis;
    int with_form = 0;
    // ASCII is left out, so it is in neither the count nor the digest. The order of the codes
    // matters to the digest.
    for (uint32_t code = 0x80; code <= 0x10FFFF; code++) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        const Form form = cp932_of(utf8_of_code(code));
        // Adds one for true; dropped characters count too, since they exist with empty bytes.
        with_form += form.exists;
        to_sjis.add(form);
    }
    Digest to_utf8;
    int characters = 0;
    for (int first = 0x80; first <= 0xFF; first++) {
        // A lead byte is tried with all 256 second bytes, valid or not, and any other byte alone:
        // 60 * 256 + 68 makes 15428 outcomes.
        const int seconds = is_lead_byte(first) ? 256 : 1;
        for (int second = 0; second < seconds; second++) {
            std::string bytes(1, char(first));
            if (is_lead_byte(first))
                bytes += char(second);
            const Form form = utf8_of(bytes);
            characters += form.exists;
            to_utf8.add(form);
        }
    }
    // A changed count means forms were gained or lost; equal counts with a different digest mean
    // that some character converts differently.
    EXPECT_EQ(with_form, 9406);
    EXPECT_EQ(characters, 9667);
    EXPECT_EQ(to_sjis.value, 0xf5a731f3c9315437u);
    EXPECT_EQ(to_utf8.value, 0x487514c70aefe3e4u);
}
