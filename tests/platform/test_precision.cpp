// long double keeps its 64-bit significand whatever precision a thread
// was started with (the Windows x64 ABI starts threads at 53 bits), and
// every thread the program starts has it.
#include "platform/Precision.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/Thread.h"
#include "support/precision_control.h"

using namespace varnel_test;

TEST(Precision, ExtendedAfterAThreadStartedAtFiftyThreeBits)
{
    if (!HAS_X87)
        GTEST_SKIP() << "no x87 here";
    bool before = true;
    bool after = false;
    std::thread([&] {
        set_precision_control(FIFTY_THREE_BITS);
        before = third_is_extended();
        use_extended_precision();
        after = third_is_extended();
    }).join();
    EXPECT_FALSE(before) << "53 bits were not set: the test shows nothing";
    EXPECT_TRUE(after);
}

// A program thread entered at 53 bits, as Windows starts it, computes at
// 64; so does one the program starts from there.
TEST(Precision, ProgramThreadsComputeAtSixtyFourBits)
{
    if (!HAS_X87)
        GTEST_SKIP() << "no x87 here";
    bool entered = false;
    bool started = false;
    std::thread([&] {
        set_precision_control(FIFTY_THREE_BITS);
        Thread::enter([&] {
            entered = third_is_extended();
            set_precision_control(FIFTY_THREE_BITS);
            Thread::start([&] { started = third_is_extended(); }).join();
        });
    }).join();
    EXPECT_TRUE(entered);
    EXPECT_TRUE(started);
}
