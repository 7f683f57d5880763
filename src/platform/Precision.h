// The precision of long double.  The score and the mutation table are
// computed in long double, the x87's 64-bit significand, which is how the
// System V ABI starts every thread; the Windows x64 ABI starts them with
// the precision control at 53 bits, which would round those sums and
// products as doubles.  Every thread that computes them sets it first.
#pragma once

// Sets the x87 precision control to 64 bits (nothing to do off x86).
void use_extended_precision();
