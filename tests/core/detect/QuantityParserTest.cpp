/*
 * Checks how QuantityParser reads a short text as an amount of money or a measure, and how convert
 * writes a measure in its counterpart unit. Parsing needs a number plus a known currency or unit,
 * with nothing left over, in a text of at most 40 characters. The last test guards the tables
 * behind this: unit names, aliases, dimensions and counterparts.
 */
#include "core/detect/QuantityParser.h"

#include "tests/support/GuardedText.h"

#include <gtest/gtest.h>

#include <set>

using lexora::Quantity;
using lexora::UnitKey;
namespace QuantityParser = lexora::QuantityParser;

TEST(QuantityParser, ReadsMoney)
{
    struct Case {
        std::string text;
        double amount;
        std::string currency;
    };
    // Spaces group digits and a comma is the decimal mark, so "$ 1 000,50" is 1000.5. The sign may
    // stand before the number or after the symbol, as in "₽-20". "фунт стерлингов" is money,
    // although "фунтов" alone is read as the unit of mass in the next test.
    const Case cases[] = {
        {"$100", 100, "USD"},
        {"$ 1 000,50", 1000.5, "USD"},
        {"100$", 100, "USD"},
        {"100 $", 100, "USD"},
        {"100 usd", 100, "USD"},
        {"100 USD", 100, "USD"},
        {"100 долларов", 100, "USD"},
        {"1 000 руб.", 1000, "RUB"},
        {"5 р", 5, "RUB"},
        {"10 фунт стерлингов", 10, "GBP"},
        {"€5", 5, "EUR"},
        {"50 евро", 50, "EUR"},
        {"£3.5", 3.5, "GBP"},
        {"₽-20", -20, "RUB"},
        {"¥1000", 1000, "JPY"},
        {"₴7", 7, "UAH"},
        {"₸ 9", 9, "KZT"},
        {"-5 eur", -5, "EUR"},
        {"12 dollars", 12, "USD"},
    };
    for (const auto& c : cases) {
        auto quantity = QuantityParser::parse(c.text);
        ASSERT_TRUE(quantity) << c.text;
        EXPECT_EQ(*quantity, Quantity::money(c.amount, c.currency)) << c.text;
    }
}

TEST(QuantityParser, ReadsMeasures)
{
    struct Case {
        std::string text;
        double value;
        UnitKey unit;
    };
    // Case and spaces inside a unit do not matter: "2 MPH" and "10 км / ч" are both found. Degrees
    // without a scale are taken as Celsius. The last row has 1 + 37 + 2 = 40 characters, the
    // longest text still read.
    const Case cases[] = {
        {"5 km", 5, UnitKey::km},
        {"10 фунтов", 10, UnitKey::lb},
        {"20 c", 20, UnitKey::celsius},
        {"20 °C", 20, UnitKey::celsius},
        {"20℃", 20, UnitKey::celsius},
        {"-5 °C", -5, UnitKey::celsius},
        {"10 км / ч", 10, UnitKey::kmh},
        {"12\"", 12, UnitKey::inch},
        {"3,5 л", 3.5, UnitKey::l},
        {"100 ml", 100, UnitKey::ml},
        {"2 MPH", 2, UnitKey::mph},
        {"7 градусов", 7, UnitKey::celsius},
        {"5 гр", 5, UnitKey::g},
        {"1" + std::string(37, ' ') + "km", 1, UnitKey::km}, // 40 characters
    };
    for (const auto& c : cases) {
        auto quantity = QuantityParser::parse(c.text);
        ASSERT_TRUE(quantity) << c.text;
        EXPECT_EQ(*quantity, Quantity::measure(c.value, c.unit)) << c.text;
    }
}

TEST(QuantityParser, RejectsWhatIsNoQuantity)
{
    // One more space than in the accepted row above makes 41 characters, and length alone then
    // refuses a quantity that is otherwise valid.
    const std::string rejected[] = {
        "", "   ", "100", "1 000,5",
        "5 km away",                                 // words after the unit
        "5 parsecs",                                 // a unit missing from the tables
        "km",                                        // no number
        "1" + std::string(38, ' ') + "km",           // 41 characters
        "5\nkm",                                     // a line break stays in the rest
        "1.2.3 km",
        // Only plain decimals are amounts after a symbol.
        "$inf", "$nan", "$0x10", "$1e5", "$", "$abc", "€ ",
    };
    for (const auto& text : rejected)
        EXPECT_FALSE(QuantityParser::parse(text)) << text;
}

TEST(QuantityParser, AnOverlongTextIsReadOnlyUpToTheLimit)
{
    // The text begins with a number but is about ten million bytes long, so the parser has to give
    // up soon after its 40-character limit instead of first walking through all of it.
    test::GuardedText selection("100 ", " km", 10 << 20);
    EXPECT_FALSE(QuantityParser::parse(selection.text()));
}

TEST(QuantityParser, NumberReader)
{
    EXPECT_EQ(QuantityParser::number("1 000,5"), 1000.5);
    // A comma is the decimal mark even before three digits, so "1,000" is one and not a thousand.
    EXPECT_EQ(QuantityParser::number("1,000"), 1.0);
    EXPECT_EQ(QuantityParser::number("1\u00A0000"), 1000.0);
    EXPECT_EQ(QuantityParser::number(" "), std::nullopt);
    EXPECT_EQ(QuantityParser::number("inf"), std::nullopt);
    EXPECT_EQ(QuantityParser::number("0x10"), std::nullopt);
}

TEST(QuantityParser, ConvertsIntoTheCounterpart)
{
    struct Case {
        double value;
        UnitKey unit;
        std::string text;
    };
    // Results are rounded to two decimals and lose trailing zeros: 1 kg is 2.2046 lb and prints as
    // "2,2". Numbers follow the Russian style with a comma and a no-break space. 100 ml and 100 g
    // give the same 3,53 oz, because millilitres are converted as if they were grams.
    const Case cases[] = {
        {5, UnitKey::km, "3,11 mi"},
        {100, UnitKey::celsius, "212 °F"},
        {32, UnitKey::fahrenheit, "0 °C"},
        {1, UnitKey::mi, "1,61 км"},
        {100, UnitKey::ml, "3,53 oz"},
        {20000, UnitKey::m, "65\u00A0616,8 ft"},
        {10, UnitKey::mm, "0,39 in"},
        {1, UnitKey::inch, "2,54 см"},
        {1, UnitKey::yd, "0,91 м"},
        {1, UnitKey::kg, "2,2 lb"},
        {100, UnitKey::g, "3,53 oz"},
        {1, UnitKey::oz, "28,35 г"},
        {1, UnitKey::gal, "3,79 л"},
        {100, UnitKey::kmh, "62,14 mph"},
        {60, UnitKey::mph, "96,56 км/ч"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuantityParser::convert(c.value, c.unit), c.text) << lexora::rawValue(c.unit);
}

TEST(QuantityParser, UnitTableAndAliases)
{
    // These sizes are fixed on purpose to the current tables; adding or removing an alias means
    // changing the number here too.
    EXPECT_EQ(QuantityParser::currencyAliases().size(), 58u);
    EXPECT_EQ(QuantityParser::unitAliases().size(), 74u);
    std::set<std::string> raws;
    for (UnitKey unit : lexora::kAllUnitKeys) {
        raws.insert(std::string(lexora::rawValue(unit)));
        // Each unit must be found again from its own raw name, otherwise a name written out could
        // not be read back.
        EXPECT_EQ(lexora::unitKeyFromRawValue(lexora::rawValue(unit)), unit);
        // Conversion never leaves the dimension, except millilitres into ounces of mass.
        if (unit != UnitKey::ml) {
            EXPECT_EQ(lexora::dimension(lexora::counterpart(unit)), lexora::dimension(unit));
        }
    }
    // The set drops duplicates, so two units sharing a raw name would make it smaller than 19.
    EXPECT_EQ(raws.size(), 19u);
    EXPECT_EQ(lexora::counterpart(UnitKey::ml), UnitKey::oz);
    // Counterparts are not always mutual: millimetres go to inches, but inches go back to
    // centimetres.
    EXPECT_EQ(lexora::counterpart(lexora::counterpart(UnitKey::mm)), UnitKey::cm);
    // Raw names are matched by exact case, unlike the unit words that parse accepts.
    EXPECT_FALSE(lexora::unitKeyFromRawValue("KM"));
}
