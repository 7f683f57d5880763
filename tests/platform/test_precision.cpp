// long double keeps its 64-bit significand whatever precision a thread
// was started with (the Windows x64 ABI starts threads at 53 bits).
#include "platform/Precision.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

#if defined(__x86_64__) || defined(__i386__)
void set_precision_control(unsigned short bits)
{
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<unsigned short>((control & ~0x0300) | bits);
    __asm__ volatile("fldcw %0" : : "m"(control));
}
#endif

// 1/3 computed now: at 53 bits it is a double's third.
bool third_is_extended()
{
    volatile long double one = 1.0L;
    volatile long double three = 3.0L;
    const long double third = one / three;
    return third != static_cast<long double>(static_cast<double>(third));
}

} // namespace

TEST(Precision, ExtendedAfterAThreadStartedAtFiftyThreeBits)
{
#if defined(__x86_64__) || defined(__i386__)
    bool before = true;
    bool after = false;
    std::thread([&] {
        set_precision_control(0x0200);
        before = third_is_extended();
        use_extended_precision();
        after = third_is_extended();
    }).join();
    EXPECT_FALSE(before) << "53 bits were not set: the test shows nothing";
    EXPECT_TRUE(after);
#else
    GTEST_SKIP() << "no x87 here";
#endif
}
