// Whole powers in pairs of extended doubles, rounded once at the end: the
// Windows program's powers for the mutation table (see Power.h).
#include "platform/Power.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A number as the unevaluated sum hi + lo of two extended doubles, |lo| at
// most half an ulp of hi: about 128 bits of significand.
struct Pair {
    long double hi;
    long double lo;
};

Pair fast_two_sum(long double a, long double b)
{
    const long double sum = a + b;
    return {sum, b - (sum - a)};
}

// Dekker's split of a 64-bit significand into two halves of 32 bits, whose
// products are exact.
void split(long double a, long double& high, long double& low)
{
    const long double scaled = 4294967297.0L * a;  // 2^32 + 1
    high = scaled - (scaled - a);
    low = a - high;
}

// a * b exactly, as a pair.
Pair two_product(long double a, long double b)
{
    const long double product = a * b;
    long double a_high, a_low, b_high, b_low;
    split(a, a_high, a_low);
    split(b, b_high, b_low);
    return {product, ((a_high * b_high - product) + a_high * b_low + a_low * b_high) + a_low * b_low};
}

Pair multiply(const Pair& x, const Pair& y)
{
    const Pair product = two_product(x.hi, y.hi);
    return fast_two_sum(product.hi, product.lo + (x.hi * y.lo + x.lo * y.hi));
}

// By squaring: at most 16 products for the exponents of a plan.
Pair power(long double base, int n)
{
    Pair result{1.0L, 0.0L};
    Pair square{base, 0.0L};
    for (; n > 0; n >>= 1) {
        if (n & 1)
            result = multiply(result, square);
        if (n > 1)
            square = multiply(square, square);
    }
    return result;
}

bool is_even(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits & 1) == 0;
}

// The double next to d toward the pair's value when the pair lies more
// than half way to it (on the half, the even one): hi's own rounding to a
// double does not see lo.
double nearest_double(const Pair& x)
{
    const double d = static_cast<double>(x.hi);
    const long double rest = (x.hi - d) + x.lo;
    if (rest == 0)
        return d;
    const double next = std::nextafter(d, rest > 0 ? INFINITY : -INFINITY);
    const long double half = std::fabs(static_cast<long double>(next) - d) / 2;
    const long double beyond = std::fabs(rest);
    return beyond > half || (beyond == half && is_even(next)) ? next : d;
}

} // namespace

double whole_power(double base, int n)
{
    return nearest_double(power(base, n));
}

long double whole_power_extended(long double base, int n)
{
    return power(base, n).hi;
}
