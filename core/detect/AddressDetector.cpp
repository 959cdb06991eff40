/*
 * Finds street addresses in text with regular expressions assembled from smaller pattern strings.
 * The helper functions return pattern text, the constructor joins it into five expressions, and
 * find uses them in two stages: core_ locates a street with its house number, then the right and
 * left expressions take in neighbouring parts one at a time. Growth to the right fixes where the
 * next address may begin, so the ranges found never overlap.
 */
#include "core/detect/AddressDetector.h"

#include <string>

namespace lexora {
namespace {

// Limits the growth on each side separately, so one address gains at most six parts to the right
// and six to the left.
constexpr int kMaxParts = 6;

// Street types; forms without a final dot must end at a word boundary.
std::string russianStreetType()
{
    const char* forms[] = {"[Уу]л\\.", "[Уу]лица", "[Пп]р-т", "[Пп]росп\\.", "[Пп]роспект", "[Пп]р\\.",
                           "[Пп]ер\\.", "[Пп]ереулок", "[Бб]-р", "[Бб]ул\\.", "[Бб]ульвар", "[Шш]\\.",
                           "[Шш]оссе", "[Нн]аб\\.", "[Нн]абережная", "[Пп]л\\.", "[Пп]лощадь", "[Пп]роезд",
                           "[Тт]уп\\.", "[Тт]упик", "[Аа]ллея", "[Мм]кр-н", "[Мм]кр\\.", "[Мм]кр",
                           "[Мм]икрорайон", "[Лл]иния", "[Кк]вартал"};
    std::string pattern = "(?:";
    bool first = true;
    for (std::string form : forms) {
        if (!first)
            pattern += "|";
        first = false;
        pattern += form;
        // The lookahead keeps "улица" from matching inside "улицами". Dotted forms need no such
        // check and may touch the name, as in "ул.Ленина".
        if (form.back() != '.')
            pattern += "(?![\\p{L}\\-])";
    }
    return pattern + ")";
}

// Hyphens and apostrophes belong to the word, so "Тверская-Ямская" counts as one word against the
// limits on name length.
const std::string kCapitalWord = R"(\p{Lu}[\p{L}'\-]*)";

std::string russianCore()
{
    // The optional leading number is either one with an ending, as in "1-я", or one or two bare
    // digits, as in "8 Марта".
    std::string name = R"((?:(?:\d{1,3}-?(?:й|я|ый|ий|ая|го)|\d{1,2})\s+)?)" + kCapitalWord + R"((?:\s+)" +
                       kCapitalWord + "){0,2}";
    std::string type = russianStreetType();
    // The closing lookahead refuses a number that runs on: in "12345" the four digits allowed are
    // followed by another digit, so there is no house number and no match.
    std::string house = R"((?:\s*,\s*|\s+)(?:(?:[Дд]ом|[Дд]\.)\s*)?\d{1,4}(?:\s?[а-яА-Я](?!\p{L}))?)"
                        R"((?:\s?/\s?\d{1,4}[а-яА-Я]?)?(?:\s?(?:к|корп\.?|стр\.?|с)\s?\d{1,3})?(?![\p{L}\p{N}]))";
    // With the type first the space is optional, with the name first it is required. The
    // lookbehind stops a match from starting in the middle of a word.
    return R"((?<![\p{L}\-])(?:)" + type + R"(\s*)" + name + "|" + name + R"(\s+)" + type + ")" + house;
}

std::string englishCore()
{
    // The dot after a suffix is taken only when a comma follows, so the full stop of a sentence
    // stays outside the address.
    std::string suffix = "(?:Street|St|Avenue|Ave|Road|Rd|Boulevard|Blvd|Lane|Ln|Drive|Dr|Court|Ct|Place|Pl|"
                         "Square|Sq|Parkway|Pkwy|Way|Terrace|Highway|Hwy|Circle|Cir|Crescent|Close|Row|Plaza|"
                         "Alley|Trail)(?!\\p{L})(?:\\.(?=\\s*,))?"
                         // a quadrant after the street: "Pennsylvania Avenue NW"
                         "(?:\\s+(?:NE|NW|SE|SW|N|S|E|W)(?![\\p{L}\\p{N}]))?";
    // Each word carries its own trailing space, so the suffix can follow directly: "350 5th
    // Avenue" is the number 350, the word "5th " and the suffix "Avenue".
    std::string word = "(?:(?:" + kCapitalWord + R"(|\d{1,3}(?:st|nd|rd|th))\s+))";
    return R"((?<![\p{L}\p{N}\-])\d{1,5}[A-Za-z]?(?:-\d{1,5})?\s+(?:(?:N|S|E|W|North|South|East|West)\.?\s+)?)"
           "(?:" + word + "{1,3}" + suffix + "|Broadway(?!\\p{L}))";
}

// Parts that may stand on either side of the street, after a comma or a space.
std::string structuredPart()
{
    std::string index = R"(\d{6})";
    std::string town = R"((?:г\.|город|пос\.|посёлок|поселок|с\.|дер\.|деревня|пгт)\s*)" + kCapitalWord +
                       "(?:[\\s\\-]" + kCapitalWord + ")?";
    std::string region = kCapitalWord + R"(\s+(?:обл\.|область|р-н|район|край)|(?:Республика|респ\.)\s+)" +
                         kCapitalWord;
    std::string country = R"((?:Россия|РФ|Russia|Беларусь|Казахстан|Украина|USA|U\.S\.A\.|United States|)"
                          R"(UK|United Kingdom|Canada|England|Germany))";
    // The region pattern has a bare alternation inside; this group keeps it from splitting the
    // larger expressions it is pasted into.
    return "(?:" + index + "|" + town + "|" + region + "|" + country + ")";
}

std::string rightOnlyPart()
{
    std::string russianUnit = R"((?:[Кк]в|[Кк]вартира|[Оо]ф|[Оо]фис|[Пп]ом|[Пп]омещение|[Ээ]т|[Ээ]таж|[Пп]одъезд|)"
                              R"([Кк]|[Кк]орп|[Кк]орпус|[Сс]тр|[Сс]троение|[Лл]ит|[Лл]итера)\.?\s*)"
                              R"((?:\d{1,4}[А-Яа-я]?|[А-Я]))";
    std::string englishUnit = R"((?:Apt|Apartment|Suite|Ste|Unit|Fl|Floor|Room|Rm)\.?\s*#?[A-Za-z0-9\-]{1,5}|#\d{1,5})";
    std::string stateZip = R"([A-Z]{2}\s+\d{5}(?:-\d{4})?|\d{5}(?:-\d{4})?)";
    std::string ukPostcode = R"([A-Z]{1,2}\d[A-Z\d]?\s?\d[A-Z]{2})";
    return "(?:" + russianUnit + "|" + englishUnit + "|" + stateZip + "|" + ukPostcode + ")";
}

const std::string kAnySeparator = R"((?:\s*,\s*|\s+))";
const std::string kCommaSeparator = R"(\s*,\s*)";
// Makes a part end with its word or number. For "101000" a five-digit ZIP match is refused here,
// and the six-digit index matches whole.
const std::string kEnd = R"((?![\p{L}\p{N}]))";

} // namespace

// The right patterns start with ^ and the left ones end with $, so a part must touch the address
// as it stands. A bare capitalised word counts as a town only next to a comma, because after a
// mere space it could be ordinary prose.
AddressDetector::AddressDetector()
    : core_("(?:" + russianCore() + ")|(?:" + englishCore() + ")")
    , rightAny_("^" + kAnySeparator + "(?:" + structuredPart() + "|" + rightOnlyPart() + ")" + kEnd)
    , rightComma_("^" + kCommaSeparator + kCapitalWord + "(?:[\\s\\-]" + kCapitalWord + "){0,2}" + kEnd)
    , leftAny_(R"((?<![\p{L}\p{N}]))" + structuredPart() + kAnySeparator + "$")
    , leftComma_(R"((?<![\p{L}\p{N}\-]))" + kCapitalWord + "(?:[\\s\\-]" + kCapitalWord + ")?" + kCommaSeparator +
                 "$")
{
}

// In "Москва, ул. Тверская, 7, кв. 12" the core is "ул. Тверская, 7"; the right side adds ", кв.
// 12", the left side adds "Москва, ", and the whole text is one range.
std::vector<std::pair<size_t, size_t>> AddressDetector::find(std::string_view text) const
{
    std::vector<std::pair<size_t, size_t>> found;
    size_t consumed = 0; // the end of the previous address: parts never reach back over it
    for (const auto& match : core_.allMatches(text)) {
        size_t begin = match.offset();
        size_t end = begin + match.length();
        // This core begins inside the previous address, whose growth to the right has already
        // taken it in.
        if (begin < consumed)
            continue;
        for (int part = 0; part < kMaxParts; ++part) {
            std::string_view after = text.substr(end);
            auto next = rightAny_.firstMatch(after);
            if (!next)
                next = rightComma_.firstMatch(after);
            if (!next)
                break;
            // The match starts at offset 0 of the remaining text, so its length, separator
            // included, is the distance to move.
            end += next->length();
        }
        for (int part = 0; part < kMaxParts; ++part) {
            // The window starts at the end of the previous address, so offsets found in it must
            // have consumed added back.
            std::string_view before = text.substr(consumed, begin - consumed);
            auto previous = leftAny_.firstMatch(before);
            if (!previous)
                previous = leftComma_.firstMatch(before);
            if (!previous)
                break;
            begin = consumed + previous->offset();
        }
        found.emplace_back(begin, end - begin);
        consumed = end;
    }
    return found;
}

} // namespace lexora
