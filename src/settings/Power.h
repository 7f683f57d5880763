// Whole powers of a number, computed without the C library's pow: its
// result differs between libraries in the last bits (mingw-w64's by
// several units for 0.999^99), and the mutation table is drawn from a
// power, so every build of the program computes them here, the same way
// and as closely as the types hold them.
#pragma once

// base^n for n >= 0, correctly rounded to a double (also where it
// underflows into the subnormals or to zero).
double whole_power(double base, int n);

// base^n for n >= 0 in extended precision, within an ulp of it.
long double whole_power_extended(long double base, int n);
