/*
 * Sets both precision bits in the calling thread's x87 control word, keeping the other bits.
 */
#include "platform/Precision.h"

void use_extended_precision()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control |= 0x0300;  // precision control: 11, a 64-bit significand
    __asm__ volatile("fldcw %0" : : "m"(control));
#endif
}
