// The x87 precision control, for the tests that start threads the way
// Windows does (at 53 bits) and check what the program's threads compute.
#pragma once

namespace varnel_test {

// Whether this machine has an x87 whose precision these tests can set.
constexpr bool HAS_X87 =
#if defined(__x86_64__) || defined(__i386__)
    true;
#else
    false;
#endif

// Sets the calling thread's precision control: 0x0200 is the 53 bits the
// Windows x64 ABI starts threads with, 0x0300 the x87's full 64.
inline void set_precision_control(unsigned short bits)
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<unsigned short>((control & ~0x0300) | bits);
    __asm__ volatile("fldcw %0" : : "m"(control));
#else
    (void)bits;
#endif
}

constexpr unsigned short FIFTY_THREE_BITS = 0x0200;
constexpr unsigned short SIXTY_FOUR_BITS = 0x0300;

// 1/3 computed now: at 53 bits it is a double's third.
inline bool third_is_extended()
{
    volatile long double one = 1.0L;
    volatile long double three = 3.0L;
    const long double third = one / three;
    return third != static_cast<long double>(static_cast<double>(third));
}

} // namespace varnel_test
