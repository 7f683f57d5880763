// Whole powers for the mutation table, against the exact powers (computed
// with rational arithmetic): where mingw-w64's pow is several ulps off and
// in the subnormals, on every build; on a half way between two doubles and
// where glibc's pow is an ulp off near one, on the Windows build, whose
// powers are the program's own and correctly rounded.
#include "platform/Power.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PowerCase {
    double base;
    int n;
    double power;
    const char* what;
};

void expect_exact(const PowerCase& c)
{
    EXPECT_EQ(whole_power(c.base, c.n), c.power) << c.what;
}

} // namespace

TEST(WholePower, IsTheExactPowerRoundedToNearest)
{
    const PowerCase cases[] = {
        {0x1.ff7ced916872bp-1, 99, 0x1.cfb7a0c04f70ap-1, "0.999^99, where mingw-w64's pow is 7 ulps off"},
        {0x1.0624dd2f1a9fcp-10, 100, 0x1.56e1fc2f8f365p-997, "0.001^100"},
        {0x1.999999999999ap-5, 240, 0x0.0001aac0bf9bap-1022, "0.05^240, subnormal"},
        {0x1.0624dd2f1a9fcp-10, 108, 0.0, "0.001^108, below half the least subnormal"},
        {0.3, 0, 1.0, "the empty product"},
    };
    for (const auto& c : cases)
        expect_exact(c);
}

#ifdef _WIN32
TEST(WholePower, IsCorrectlyRoundedNearHalves)
{
    const PowerCase cases[] = {
        {3.0, 34, 16677181699666568.0, "3^34, half way: to the even neighbour"},
        {0x1.ffa43fe5c91d1p-1, 220, 0x1.b6e64c9aa44b6p-1, "glibc's pow one ulp below"},
        {0x1.ff3b645a1cac1p-1, 91, 0x1.bea052de9aeafp-1, "glibc's pow one ulp above"},
        {0x1.ff6fd21ff2e49p-1, 3, 0x1.fe4ff021e0324p-1, "glibc's pow one ulp below, a small exponent"},
    };
    for (const auto& c : cases)
        expect_exact(c);
}
#endif

// Where the double power is zero the table takes the extended one.
TEST(WholePower, ExtendedPowerReachesBelowTheDoubles)
{
    const long double power = whole_power_extended(0x1.0624dd2f1a9fcp-10, 254);
    // 0.001^254 is about 10^-762.
    EXPECT_NEAR(std::log10(power), -761.9999999999995, 1e-12);
    EXPECT_EQ(whole_power_extended(0.5L, 254), std::ldexp(1.0L, -254));
}
