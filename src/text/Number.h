// Integers written in text (settings values, number fields of build logs),
// read as the C library's atoi reads them (leading blanks, a sign, the
// digits up to the first other byte, 0 without digits) but with a defined
// result beyond the int range: the nearest int.  Settings and logs come from
// people and other programs, so a field may hold any number of digits, and
// atoi is undefined once the number leaves the range.
#pragma once

// end, when given, receives where the digits stop (text itself without
// digits).
int clamped_atoi(const char* text, const char** end = nullptr);
