#include "base/StoredDate.h"

#include <gtest/gtest.h>

using namespace std::chrono;

// Seconds whose digits run below the nanosecond read as the nearest nanosecond, so that a time
// read, written and read again stays where it was.
TEST(StoredDate, ATimeReadBackFromItsWrittenSecondsIsTheSame)
{
    for (double seconds : {0.13376322418061193, -8.1150210510937519, 4296431.1877431907, -133096.29479640722,
             1.5e-9, 761608800.123456789}) {
        SCOPED_TRACE(seconds);
        const auto time = base::fromReferenceSeconds(seconds);
        ASSERT_TRUE(time);
        EXPECT_EQ(base::fromReferenceSeconds(base::referenceSeconds(*time)), time);
    }
    EXPECT_EQ(base::fromUnixSeconds(0.9999999999), system_clock::time_point(1s));
    EXPECT_EQ(base::fromUnixSeconds(-2.6e-9), system_clock::time_point(-3ns));
}
