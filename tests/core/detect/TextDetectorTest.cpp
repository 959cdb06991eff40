/*
 * Checks TextDetector::analyze, which trims a selected text and fills in whatever it recognises:
 * file path, link, mail address, phone number, postal address, arithmetic or quantity. Several
 * fields can be set at once, so many tests also check that a competing reading stays empty. Texts
 * over 500 characters give nothing. The remaining tests cover the cheap looksLikeMath filter, use
 * from several threads and text that is not valid UTF-8.
 */
#include "core/detect/TextDetector.h"

#include "tests/support/GuardedText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>
#include <string>

using lexora::Quantity;
using lexora::TextAnalysis;
using lexora::UnitKey;
namespace TextDetector = lexora::TextDetector;

TEST(TextDetector, EmptyAndOverlongTextsGiveNothing)
{
    std::string link = "https://example.com/";
    // Padding by 501 less the link's length makes the total exactly 501, one over the limit, while
    // the text remains a well-formed link.
    std::string overlong = link + std::string(501 - link.size(), 'a');
    for (const std::string& text : {std::string(), std::string("  \n\t \r\n"), overlong})
        EXPECT_TRUE(TextDetector::analyze(text).isEmpty()) << text.size();
    // 500 characters are still read.
    EXPECT_TRUE(TextDetector::analyze(link + std::string(500 - link.size(), 'a')).url);
}

TEST(TextDetector, AnOverlongTextIsReadOnlyUpToTheLimit)
{
    // Ten megabytes of which only the first 64 KB and the last page can be read.
    test::GuardedText selection("https://example.com/ ", "x", 10 << 20);
    EXPECT_TRUE(TextDetector::analyze(selection.text()).isEmpty());
}

TEST(TextDetector, FilePaths)
{
    test::TempDir home;
    home.write("notes.txt", "x");
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    // HOME points to the temporary folder so that "~/notes.txt" leads to the file written above.
    // The old value was copied first, because setenv may invalidate the pointer from getenv.
    setenv("HOME", home.path().c_str(), 1);

    std::string absolute = (home / "notes.txt").string();
    // Surrounding blanks are trimmed before the path is looked up. The path must exist, and a
    // folder counts as well as a file; a bare name such as "notes.txt" is not taken as a path even
    // though the file exists in HOME.
    EXPECT_EQ(TextDetector::analyze("  " + absolute + "\n").filePath, absolute);
    EXPECT_EQ(TextDetector::analyze("~/notes.txt").filePath, absolute);
    EXPECT_EQ(TextDetector::analyze(home.path().string()).filePath, home.path().string());
    EXPECT_FALSE(TextDetector::analyze(absolute + ".missing").filePath);
    EXPECT_FALSE(TextDetector::analyze(absolute + "\nsecond line").filePath);
    EXPECT_FALSE(TextDetector::analyze("notes.txt").filePath);

    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
}

TEST(TextDetector, LinksAndMail)
{
    // With two links, the first one in the text is kept.
    auto two = TextDetector::analyze("https://first.example.com и https://second.example.com");
    EXPECT_EQ(two.url, "https://first.example.com");

    // A mail link fills only the email field, and without its "mailto:" prefix.
    auto mail = TextDetector::analyze("mailto:ivan@example.com");
    EXPECT_EQ(mail.email, "ivan@example.com");
    EXPECT_FALSE(mail.url);
    EXPECT_EQ(TextDetector::analyze("ivan@example.com").email, "ivan@example.com");

    // The detector does find ftp links, but analyze reports them neither as a URL nor as mail.
    auto other = TextDetector::analyze("ftp://files.example.com/a");
    EXPECT_FALSE(other.url);
    EXPECT_FALSE(other.email);

    auto both = TextDetector::analyze("Сайт https://example.com, тел. +7 495 123-45-67");
    EXPECT_EQ(both.url, "https://example.com");
    EXPECT_EQ(both.phone, "+7 495 123-45-67");
    EXPECT_EQ(TextDetector::analyze("8 (495) 123-45-67 доб. 4512").phone, "8 (495) 123-45-67");
}

TEST(TextDetector, ArithmeticDatesPhonesAndQuantities)
{
    auto sum = TextDetector::analyze(" 2+2 ");
    ASSERT_TRUE(sum.math);
    // The stored expression is the trimmed text, without the spaces around it.
    EXPECT_EQ(*sum.math, (TextAnalysis::Math{"2+2", 4}));
    EXPECT_FALSE(sum.quantity);

    // A whole date reads as arithmetic without the detector.
    EXPECT_FALSE(TextDetector::analyze("12/05/2024").math);
    EXPECT_FALSE(TextDetector::analyze("12.05.2024").math);
    EXPECT_FALSE(TextDetector::analyze("2024/05/12").math);

    // A phone whose digits are all the text's digits is no subtraction.
    auto phone = TextDetector::analyze("+7-916-123-45-67");
    EXPECT_EQ(phone.phone, "+7-916-123-45-67");
    EXPECT_FALSE(phone.math);

    auto money = TextDetector::analyze("100 $");
    EXPECT_FALSE(money.math);
    EXPECT_EQ(money.quantity, Quantity::money(100, "USD"));

    EXPECT_EQ(TextDetector::analyze("5 km").quantity, Quantity::measure(5, UnitKey::km));
    EXPECT_FALSE(TextDetector::analyze("5\nkm").quantity);
}

TEST(TextDetector, AddressMustCoverSeventyPercent)
{
    // The address is 21 UTF-16 units.
    const std::string address = "ул. Маяковского, д. 5";
    EXPECT_EQ(TextDetector::analyze(address).address, address);
    // The prefix "Ой ой ой " adds 9 units: 21 / 30 is exactly 70 percent and passes. One more
    // character gives 21 / 31, about 68 percent, and the address is dropped.
    EXPECT_EQ(TextDetector::analyze("Ой ой ой " + address).address, address);   // 21 of 30
    EXPECT_FALSE(TextDetector::analyze("Ой ой ой! " + address).address);        // 21 of 31
}

TEST(TextDetector, LooksLikeMath)
{
    struct Case {
        std::string text;
        bool expected;
    };
    // This is a filter and no proof: empty text and a lone number pass, and evaluation decides
    // later. Two minus signs between three numbers are refused as a likely date or phone number,
    // whether typed as a hyphen or as U+2212, but "1-2+3" passes. The trailing line break in the
    // last row fails, so the text has to be trimmed beforehand.
    const Case cases[] = {
        {"3 × 4", true},   {"2024-05-12", false}, {"10-3", true},    {"5 kg", false},
        {"", true},        {"42", true},          {"1-2-3", false},  {"1−2−3", false},
        {"1-2+3", true},   {"7÷2", true},         {"(1,5·2)", true}, {"2^8 =", true},
        {"10%", true},     {"1\u00A0000*2", true}, {"x+1", false},   {"2+2\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextDetector::looksLikeMath(c.text), c.expected) << c.text;
}

TEST(TextDetector, WarmUpAndConcurrentUse)
{
    TextDetector::warmUp();
    ASSERT_NE(TextDetector::detector(), nullptr);
    std::vector<std::thread> threads;
    // Atomic because four threads add to it at once; 4 threads with 20 rounds each must give 80,
    // so a single missed phone number shows up.
    std::atomic<int> phones{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 20; ++j)
                phones += TextDetector::analyze("+7 916 123-45-67").phone ? 1 : 0;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(phones.load(), 80);
}

TEST(TextDetector, BrokenUtf8IsReadWithoutHarm)
{
    // The samples hold bytes that never occur in UTF-8, a lead byte without its continuation, and
    // two sequences cut off at the end of the text.
    for (const std::string& text : {std::string("\xFF\xFE 2+2"), std::string("+7 916 \xC3 123-45-67"),
                                    std::string("ул. Ленина, д. 5\xE2\x82"), std::string("https://a.ru/\xF0\x9F")}) {
        auto analysis = TextDetector::analyze(text);
        if (analysis.address) {
            // Positions found in repaired or converted text must still map back inside the
            // original bytes, so the address cannot be longer than its source.
            EXPECT_LE(analysis.address->size(), text.size());
        }
    }
    EXPECT_FALSE(TextDetector::analyze("\xFF\xFE 2+2").math);
}
