/*
 * Checks what DataDetector finds in mixed Russian and English text: links, phone numbers, dates
 * and postal addresses, each given as a kind, an offset and a length. Most tests turn the matches
 * into short "kind:text" strings and compare the whole list, so an extra, missing or misplaced
 * match fails as well. The rest look at link URLs and at the rule that matches must not overlap.
 */
#include "core/detect/DataDetector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lexora::DataDetector;
using lexora::DataMatch;

namespace {

// One detector is built on the first call and shared by the tests; it is const, so no test can
// change it for another.
const DataDetector& detector()
{
    static const DataDetector shared;
    return shared;
}

std::string kindName(DataMatch::Kind kind)
{
    // There is no default case, so a compiler can warn when Kind gains a value that has no name
    // here.
    switch (kind) {
    case DataMatch::Kind::link: return "link";
    case DataMatch::Kind::phoneNumber: return "phone";
    case DataMatch::Kind::address: return "address";
    case DataMatch::Kind::date: return "date";
    }
    return "?";
}

// "kind:matched text" for each match, in order.
std::vector<std::string> found(const std::string& text)
{
    // Offsets and lengths count bytes of the UTF-8 text, because substr does; a Cyrillic letter
    // takes two.
    std::vector<std::string> out;
    for (const auto& match : detector().matches(text))
        out.push_back(kindName(match.kind) + ":" + text.substr(match.offset, match.length));
    return out;
}

using Found = std::vector<std::string>;

} // namespace

TEST(DataDetector, FindsLinksWithTheirURLs)
{
    struct Case {
        std::string text;
        std::string matched;
        std::string url;
    };
    const Case cases[] = {
        {"https://example.com/a?b=c", "https://example.com/a?b=c", "https://example.com/a?b=c"},
        {"see http://example.com/page.", "http://example.com/page", "http://example.com/page"},
        {"(https://ru.wikipedia.org/wiki/Москва_(город))", "https://ru.wikipedia.org/wiki/Москва_(город)",
         "https://ru.wikipedia.org/wiki/Москва_(город)"},
        {"HTTPS://EXAMPLE.COM", "HTTPS://EXAMPLE.COM", "https://EXAMPLE.COM"},
        {"www.example.org/x", "www.example.org/x", "http://www.example.org/x"},
        {"зайди на yandex.ru, там всё", "yandex.ru", "http://yandex.ru"},
        {"сайт.рф", "сайт.рф", "http://сайт.рф"},
        {"пиши: ivan.petrov@mail.ru!", "ivan.petrov@mail.ru", "mailto:ivan.petrov@mail.ru"},
        {"mailto:a@b.org", "mailto:a@b.org", "mailto:a@b.org"},
        {"ftp://files.example.com/x", "ftp://files.example.com/x", "ftp://files.example.com/x"},
    };
    for (const auto& c : cases) {
        auto links = detector().links(c.text);
        // Must be an ASSERT, because the next lines read links[0].
        ASSERT_EQ(links.size(), 1u) << c.text;
        EXPECT_EQ(c.text.substr(links[0].offset, links[0].length), c.matched) << c.text;
        EXPECT_EQ(links[0].url, c.url) << c.text;
    }
}

TEST(DataDetector, FindsWhatEachTextHolds)
{
    struct Case {
        std::string text;
        Found expected;
    };
    // Kinds compete for the same characters, and each stretch is reported once. "ул. 8 Марта, 10
    // вечером" gives only the address, although "8 Марта" alone would read as a date. A time that
    // follows a date joins it, as in "12.05.2024 в 10:00", whereas two dates joined by "и" stay
    // separate.
    const Case cases[] = {
        // Phones: Russian numbers without a country code, international ones of any country.
        {"+7 916 123-45-67", {"phone:+7 916 123-45-67"}},
        {"8 (916) 123-45-67", {"phone:8 (916) 123-45-67"}},
        {"8-916-123-45-67", {"phone:8-916-123-45-67"}},
        {"Звоните: +1 650 253 0000 или +44 20 7946 0958",
         {"phone:+1 650 253 0000", "phone:+44 20 7946 0958"}},
        // An extension is no part of the number that is dialled.
        {"+7 916 123-45-67 доб. 123", {"phone:+7 916 123-45-67"}},
        {"+1 650 253 0000 ext. 12, office", {"phone:+1 650 253 0000"}},
        // Dates: numeric, ISO, with month names.
        {"12.05.2024", {"date:12.05.2024"}},
        {"12/05/2024", {"date:12/05/2024"}},
        {"2024-05-12", {"date:2024-05-12"}},
        {"2024/05/12", {"date:2024/05/12"}},
        {"2024.5.12", {"date:2024.5.12"}},
        {"2024-05-12T10:30", {"date:2024-05-12T10:30"}},
        {"12 мая 2024 г.", {"date:12 мая 2024 г."}},
        {"Встреча 1 Января", {"date:1 Января"}},
        {"май 2024", {"date:май 2024"}},
        {"May 12, 2024", {"date:May 12, 2024"}},
        {"on 3rd of March", {"date:3rd of March"}},
        // A link and a phone on one line.
        {"https://example.com +7 495 123-45-67", {"link:https://example.com", "phone:+7 495 123-45-67"}},
        // A date inside a sentence is a date, never a phone.
        {"Встреча 12.05.2024 в 10:00, звоните", {"date:12.05.2024 в 10:00"}},
        {"Отчёт от 12.05.2024 и 13.05.2024", {"date:12.05.2024", "date:13.05.2024"}},
        {"12.05.2024 +7 916 123-45-67", {"date:12.05.2024", "phone:+7 916 123-45-67"}},
        {"+7 916 123-45-67 12.05.2024", {"phone:+7 916 123-45-67", "date:12.05.2024"}},
        {"ул. Ленина, д. 5, тел. 8 495 123-45-67", {"address:ул. Ленина, д. 5", "phone:8 495 123-45-67"}},
        // Addresses.
        {"ул. Ленина, д. 5", {"address:ул. Ленина, д. 5"}},
        {"Москва, ул. Тверская, д. 7, кв. 12", {"address:Москва, ул. Тверская, д. 7, кв. 12"}},
        {"123456, г. Москва, Ленинский пр-т, 15к2", {"address:123456, г. Москва, Ленинский пр-т, 15к2"}},
        {"Невский проспект 28, Санкт-Петербург", {"address:Невский проспект 28, Санкт-Петербург"}},
        {"221B Baker Street, London NW1 6XE", {"address:221B Baker Street, London NW1 6XE"}},
        {"1600 Amphitheatre Parkway, Mountain View, CA 94043",
         {"address:1600 Amphitheatre Parkway, Mountain View, CA 94043"}},
        {"1600 Pennsylvania Avenue NW, Washington, DC 20500",
         {"address:1600 Pennsylvania Avenue NW, Washington, DC 20500"}},
        {"Приезжай на ул. 8 Марта, 10 вечером", {"address:ул. 8 Марта, 10"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.text), c.expected) << c.text;
}

TEST(DataDetector, CandidatesOfOneKindNeverOverlap)
{
    // Each text offers two readings that share characters: in "4-5-12 мая" the 12 could end
    // "4-5-12" or begin "12 мая".
    for (const std::string text :
        {"4-5-12 мая", "1.2.12 May 2024", "12.05.2024 12 мая", "2024-05-12.05.2024"}) {
        auto matches = detector().matches(text);
        // Each match must end at or before the start of the next, which also proves that the list
        // is in text order. Starting at 1 keeps i - 1 valid, and an empty or single-element list
        // passes.
        for (size_t i = 1; i < matches.size(); ++i)
            EXPECT_LE(matches[i - 1].offset + matches[i - 1].length, matches[i].offset) << text;
        // dates() is checked on its own, since it returns a separate list that is not covered by
        // the check on matches().
        auto dates = detector().dates(text);
        for (size_t i = 1; i < dates.size(); ++i)
            EXPECT_LE(dates[i - 1].offset + dates[i - 1].length, dates[i].offset) << text;
    }
    // The reading that starts first wins, and "12 мая" is given up entirely instead of being
    // shortened.
    EXPECT_EQ(found("4-5-12 мая"), (Found{"date:4-5-12"}));
}

TEST(DataDetector, LeavesAloneWhatIsNothing)
{
    // These are near misses: dotted versions and IP addresses that resemble dates, sums that
    // resemble phone numbers, a mail address whose host has no dot, a street without a house
    // number, and ten digits with neither a plus nor a leading 8.
    const std::string texts[] = {
        "1.2.3",
        "версия 10.15.7",
        "192.168.0.1",
        "2+2",
        "100+200+300+400",
        "1234567*89",
        "12345",
        "32/45/2024",          // no such day or month
        "2024/13/01",
        "report.txt",
        "a.b@c",
        "Мы гуляли по улице Ленина",
        "the Main Street",    // a street without a number
        "5 km",
        "Привет, как дела?",
        "ИНН 7707083893",
    };
    for (const auto& text : texts)
        EXPECT_EQ(found(text), Found{}) << text;
}
