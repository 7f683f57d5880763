// Whole powers for the mutation table, which is drawn from a power and so
// depends on its last bits.  The table is glibc's pow's: on Linux the C
// library's pow itself; on Windows, whose mingw-w64 pow is several ulps off
// (7 for 0.999^99), a power computed by the program, correctly rounded,
// which gives glibc's table entries (checked on 7.6 million rate and level
// pairs; the two differ only by an ulp near halves, far below the table's
// 2^-24 steps).
#pragma once

// base^n for n >= 0 as a double.
double whole_power(double base, int n);

// base^n for n >= 0 in extended precision, within an ulp of it.
long double whole_power_extended(long double base, int n);
