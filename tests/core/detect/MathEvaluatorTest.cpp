/*
 * Checks the two halves of MathEvaluator: evaluate reads a typed expression and gives a number or
 * nothing, and format writes a number by the rules of a locale. The limits on nesting and length
 * are tested on both sides.
 */
#include "core/detect/MathEvaluator.h"

#include <gtest/gtest.h>

#include <string>

using lexora::MathEvaluator::evaluate;
using lexora::MathEvaluator::format;

namespace {

// Wraps a valid sum in `depth` pairs of brackets, so only the nesting can decide: 49 pairs are
// accepted and 50 are refused.
std::string nested(int depth)
{
    return std::string(depth, '(') + "1+2" + std::string(depth, ')');
}

} // namespace

TEST(MathEvaluator, EvaluatesExpressions)
{
    struct Case {
        std::string text;
        double value;
    };
    // After + or - a percentage is taken of the left side, so 10+10% is 10 + 1 = 11. Elsewhere it
    // is a hundredth: 200*10% is 20, and in 50+10%*2 the multiplication comes first, giving 50 +
    // 0.2. A leading minus binds tighter than the power, so -2^2 is 4, and powers group from the
    // right: 2^3^2 is 2^9 = 512.
    const Case cases[] = {
        {"2+2", 4},
        {"2 + 2 =", 4},
        {"2×3", 6},
        {"2·3", 6},
        {"7÷2", 3.5},
        {"1,5+1", 2.5},
        {"\u22125+2", -3},
        {"1\u00A0000+1", 1001},
        {"10+10%", 11},
        {"10-10%", 9},
        {"200*10%", 20},
        {"50+10%*2", 50.2},
        {"-2^2", 4},
        {"2^3^2", 512},
        {"2^-1", 0.5},
        {"(1+2)*3", 9},
        {"2*(3+4)-5/2", 11.5},
        {"-5+-2", -7},
        {" 8/2 \n", 4},
        {".5+5.", 5.5},
        {nested(49), 3},
    };
    for (const auto& c : cases) {
        auto value = evaluate(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
    }
}

TEST(MathEvaluator, RejectsWhatIsNoFiniteExpression)
{
    const std::string rejected[] = {
        "",
        "=",
        "2+2==",        // one "=" is removed, the second is left unread
        "50%", "5", "-5", // no operator after the first character
        "1/0", "0/0", "1/-0",
        "10^400",       // infinite
        "(-8)^0.5",     // not a number
        "((1+2)", "(1+2))",
        "2(3)",         // no implicit multiplication
        "1.2.3+1",
        "1e-5",         // a single number with a signed exponent
        "1e5+1",
        "2+",
        "abc+1",
        "٣+٣",          // digits of another script are numbers, but no plain decimal
        nested(50),
        "1+" + std::string(199, '1'), // 201 characters
    };
    for (const auto& text : rejected)
        EXPECT_FALSE(evaluate(text)) << text;
    // 200 characters are still read.
    EXPECT_TRUE(evaluate("1+" + std::string(198, '1')));
}

TEST(MathEvaluator, FormatsWithTheLocaleAndItsLimits)
{
    struct Case {
        double value;
        bool grouping;
        const char* locale;
        std::string text;
    };
    // In ru_RU grouping starts at five whole digits, so 1234,5 stays unbroken while 10000 is split
    // by a no-break space. In the last two rows the value lies halfway between two steps of the
    // tenth digit, and the even neighbour is taken: 0 for 0.5 of a step, 2 for 1.5.
    const Case cases[] = {
        {1234.5, true, "ru_RU", "1234,5"},
        {12345.678, true, "ru_RU", "12\u00A0345,678"},
        {-12345, true, "ru_RU", "-12\u00A0345"},
        {12345.5, false, "ru_RU", "12345,5"},
        {10000, true, "ru_RU", "10\u00A0000"},
        {9999.5, true, "ru_RU", "9999,5"},
        {1.0 / 3, false, "ru_RU", "0,3333333333"},
        {0.1 + 0.2, false, "ru_RU", "0,3"},
        {4, false, "ru_RU", "4"},
        {12345.678, true, "en_US", "12,345.678"},
        {2.5, false, "en_US", "2.5"},
        // Ten fraction digits at most, rounded half to even.
        {0.00000000005, false, "en_US", "0"},
        {0.00000000015, false, "en_US", "0.0000000002"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.value, c.grouping, c.locale), c.text) << c.value << " " << c.locale;
}
