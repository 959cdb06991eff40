/*
 * Pins how dotted version strings are ordered and which strings count as versions at all. The two
 * answers differ on purpose: compare orders even "1..2", "1.2-beta" and the empty string, all of
 * which isVersion rejects.
 */
#include "kit/changelog/Version.h"

#include <gtest/gtest.h>

namespace Version = orvane::Version;

TEST(Version, ComparesDottedNumbersLeniently)
{
    struct Case {
        const char* a;
        const char* b;
        std::strong_ordering expected;
    };
    // The results fit a part that is no plain number, or is too large, counting as zero:
    // "1.2-beta" reads as 1.0 and so comes before 1.2. Missing parts at the end count as zero too,
    // while the empty part in "1..2" is skipped, since 1.0.2 would not equal 1.2.
    const Case cases[] = {
        {"1.10", "1.9", std::strong_ordering::greater},
        {"1.0", "1", std::strong_ordering::equal},
        {"1.0.1", "1", std::strong_ordering::greater},
        {"abc", "0", std::strong_ordering::equal},
        {"1.2", "1.02", std::strong_ordering::equal},
        {"1..2", "1.2", std::strong_ordering::equal},
        {"2", "1.99.99", std::strong_ordering::greater},
        {"", "0", std::strong_ordering::equal},
        {"1.2-beta", "1.2", std::strong_ordering::less},
        {"2.0b", "2", std::strong_ordering::equal},
        {"+1.-1", "1", std::strong_ordering::less},
        {"99999999999999999999", "0", std::strong_ordering::equal},
        {"1.007", "1.7", std::strong_ordering::equal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Version::compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Version, RecognisesDottedDigits)
{
    for (const char* yes : {"1", "1.4.0", "2025.1", "01.002", "\xD9\xA1.\xD9\xA2" /* Arabic-Indic digits */})
        EXPECT_TRUE(Version::isVersion(yes)) << yes;
    for (const char* no : {"", "1.", ".1", "1..2", "v1", "1.2-beta", "1 2"})
        EXPECT_FALSE(Version::isVersion(no)) << no;
}
