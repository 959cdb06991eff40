/*
 * Runs pairs of versions through isNewer and expects true only where both are well formed and the
 * candidate is greater. Refused text on either side gives false, so a bad version can never start
 * an update.
 */
#include "kit/updates/StrictVersion.h"

#include <gtest/gtest.h>

namespace StrictVersion = orvane::StrictVersion;

TEST(StrictVersion, OnlyWellFormedStrictlyNewerVersionsWin)
{
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    };
    // Parts compare as numbers, so 1.10 beats 1.9, and a missing part counts as zero, so 1.2 and
    // 1.2.0 are equal in both directions. Five parts or a ten-digit part are refused however large
    // they look.
    const Case cases[] = {
        {"0.2.0", "0.1.0", true},
        {"1.10", "1.9", true},
        {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false},
        {"1.2.1", "1.2", true},
        {"0.1.0", "0.2.0", false},
        // The changelog's lenient order reads these as newer or equal; updates must not.
        {"2.0b", "1.0", false},
        {"1.2-beta", "1.1", false},
        {"+2", "1", false},
        {"2..0", "1", false},
        {"", "0", false},
        {"9.9.9.9.9", "1", false},
        {"9999999999", "1", false},
        {"2", "garbage", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrictVersion::isNewer(c.candidate, c.current), c.newer)
            << c.candidate << " vs " << c.current;
}
