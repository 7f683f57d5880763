// Integers in text: atoi where the number fits an int, the nearest int
// where it does not.
#include "text/Number.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdlib>

namespace {

// No entry lies beyond the int range, where atoi's result is undefined, so std::atoi can serve as
// the reference here.
const char* const IN_RANGE[] = {"50%", "12.5", "  -7x", "", "+", "-", "+0", "0012", "2147483647", "-2147483648",
                                "\t\n 42", "x42", "- 5", "--5"};

TEST(ClampedAtoi, EqualsAtoiInsideTheIntRange)
{
    for (const char* text : IN_RANGE) {
        EXPECT_EQ(clamped_atoi(text), std::atoi(text)) << "'" << text << "'";
    }
}

TEST(ClampedAtoi, GivesTheNearestIntBeyondIt)
{
    const struct {
        const char* text;
        int value;
        // Counted from the start of the text, with blanks, sign and leading zeros: "-2147483649%"
        // gives 11, the sign and ten digits, without the percent sign.
        size_t digits_end;
    } cases[] = {
        {"2147483648", INT_MAX, 10},
        {"-2147483649%", INT_MIN, 11},
        {"99999999999999999999999999999999 STAB", INT_MAX, 32},
        {" -000000000000000000000000000000001", -1, 35},
    };
    for (const auto& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(clamped_atoi(c.text, &end), c.value) << c.text;
        EXPECT_EQ(size_t(end - c.text), c.digits_end) << c.text;
    }
    const char* none = "abc";
    // Starts as null, so the check below also shows that the call sets it, to the text's start
    // when no digits are found.
    const char* end = nullptr;
    clamped_atoi(none, &end);
    EXPECT_EQ(end, none);
}

} // namespace
