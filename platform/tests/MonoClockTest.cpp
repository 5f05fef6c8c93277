/*
 * Checks that the system clock never goes back, and that a TestClock replaces it only while the
 * TestClock exists. Test clocks stack, and each restores the previous clock when destroyed.
 */
#include "platform/MonoClock.h"

#include <gtest/gtest.h>

using namespace kv::platform;

TEST(MonoClock, SystemClockNeverGoesBack)
{
    std::int64_t last = nowMs();
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t t = nowMs();
        ASSERT_GE(t, last);
        last = t;
    }
}

TEST(MonoClock, TestClockMovesOnlyWhenToldAndNests)
{
    const Clock *system = &currentClock();
    {
        TestClock outer(5'000'000'000LL); // beyond 32 bits
        EXPECT_EQ(nowMs(), 5'000'000'000LL);
        outer.advance(1500);
        EXPECT_EQ(nowMs(), 5'000'001'500LL);
        {
            TestClock inner(10);
            EXPECT_EQ(nowMs(), 10);
        }
        EXPECT_EQ(nowMs(), 5'000'001'500LL);
        outer.set(42);
        EXPECT_EQ(nowMs(), 42);
    }
    // Once both test clocks are gone, the system clock is current again.
    EXPECT_EQ(&currentClock(), system);
}
