/*
 * The casts select the double or the long double pow.
 */
#include "platform/Power.h"

#include <cmath>

double whole_power(double base, int n)
{
    return std::pow(base, static_cast<double>(n));
}

long double whole_power_extended(long double base, int n)
{
    return std::pow(base, static_cast<long double>(n));
}
