#include "core/detect/DataDetector.h"

#include "core/detect/AddressDetector.h"

#include "base/Text.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace lexora {
namespace {

namespace pn = i18n::phonenumbers;

// Numbers without a country code are read as Russian ones; "+…" numbers of any country count.
constexpr const char* kDefaultPhoneRegion = "RU";
// The shortest valid numbers anywhere have seven digits with their country code; texts with
// fewer digits skip the (costly) phone matcher.
constexpr int kMinPhoneDigits = 7;
constexpr int kMaxPhoneTries = 50;

// Top-level domains taken without "http://" or "www." in front ("example.com", "yandex.ru").
constexpr const char* kBareDomainTLDs =
    "com|org|net|ru|рф|su|io|dev|app|ai|info|biz|edu|gov|me|co|uk|de|fr|it|es|nl|by|kz|ua|us|eu|tv|"
    "xyz|online|site|tech|pro|store|shop|blog";

const char* const kUrlBody = R"([^\s<>"«»]*)";
const char* const kTrailingPunctuation = ".,;:!?'\")]}";

// Concatenation through one buffer (GCC 12 warns falsely on long chains of operator+).
std::string concat(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (std::string_view part : parts)
        out.append(part);
    return out;
}

std::string linkPattern()
{
    std::string host = R"((?:[\p{L}\p{N}](?:[\p{L}\p{N}\-]*[\p{L}\p{N}])?\.)+)";
    std::string portAndPath = concat({R"((?::\d{1,5})?(?:[/?#])", kUrlBody, ")?"});
    return concat({
        R"((?i)\b(?:https?|ftp|file)://[^\s<>"«»]+)",                                         // with a scheme
        R"(|\bmailto:[^\s<>"«»]+)",                                                           // mailto
        R"(|(?<![\p{L}\p{N}._%+\-])[\p{L}\p{N}._%+\-]+@)", host, R"(\p{L}{2,}(?![\p{L}\p{N}\-]))", // e-mail
        R"(|(?<![\p{L}\p{N}@.\-])www\.)", host, R"(\p{L}{2,})", portAndPath,                  // www.
        R"(|(?<![\p{L}\p{N}@._\-/])(?:[\p{L}\p{N}](?:[\p{L}\p{N}\-]*[\p{L}\p{N}])?\.)+(?:)", // bare domain
        kBareDomainTLDs, R"()(?![\p{L}\p{N}\-])(?!\.\p{L})(?!@))", portAndPath,
    });
}

// A link does not end in sentence punctuation; a ")" stays only when it closes a "(" of the link.
std::string_view trimmedLink(std::string_view link)
{
    while (!link.empty() && std::string_view(kTrailingPunctuation).find(link.back()) != std::string_view::npos) {
        if (link.back() == ')' &&
            std::count(link.begin(), link.end(), '(') >= std::count(link.begin(), link.end(), ')'))
            break;
        link.remove_suffix(1);
    }
    return link;
}

// "(?:[Mm]ay|[Jj]une?)": month names with a capital or not, matched without the (much slower)
// case-insensitive mode.
std::string monthAlternatives(std::initializer_list<std::string_view> names)
{
    std::string out = "(?:";
    bool first = true;
    for (std::string_view name : names) {
        if (!first)
            out += "|";
        first = false;
        std::string_view head = base::graphemes(name).front();
        out += "[" + base::uppercased(head) + std::string(head) + "]";
        out += name.substr(head.size());
    }
    return out + ")";
}

std::string russianDatePattern()
{
    std::string genitive = monthAlternatives({"января", "февраля", "марта", "апреля", "мая", "июня", "июля",
                                              "августа", "сентября", "октября", "ноября", "декабря"});
    std::string nominative = monthAlternatives({"январь", "февраль", "март", "апрель", "май", "июнь", "июль",
                                                "август", "сентябрь", "октябрь", "ноябрь", "декабрь"});
    std::string_view year = R"(\s+\d{4}(?:\s*(?:года|г\.|г(?!\p{L})))?)";
    return concat({R"((?<![\p{L}\p{N}])(?:(\d{1,2})\s+)", genitive, "(?:", year, ")?|", nominative, year,
                   R"()(?![\p{L}\p{N}]))"});
}

std::string englishDatePattern()
{
    std::string month = monthAlternatives({"jan(?:uary)?", "feb(?:ruary)?", "mar(?:ch)?", "apr(?:il)?", "may",
                                           "june?", "july?", "aug(?:ust)?", "sep(?:t(?:ember)?)?", "oct(?:ober)?",
                                           "nov(?:ember)?", "dec(?:ember)?"});
    return concat({R"((?<![\p{L}\p{N}])(?:)", month, R"(\.?\s+(\d{1,2})(?:st|nd|rd|th)?(?:,?\s+\d{4})?)",
                   R"(|(\d{1,2})(?:st|nd|rd|th)?\s+(?:of\s+)?)", month, R"(\.?(?:,?\s+\d{4})?)(?![\p{L}\p{N}]))"});
}

// The full URL of a found link; its scheme in lower case, as URLs are compared.
std::string urlFor(std::string_view link)
{
    size_t colon = link.find(':');
    std::string scheme = colon == std::string_view::npos ? std::string() : base::lowercased(link.substr(0, colon));
    if (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "file" || scheme == "mailto")
        return scheme + std::string(link.substr(colon));
    if (link.find('@') != std::string_view::npos)
        return "mailto:" + std::string(link);
    return "http://" + std::string(link);
}

int number(std::string_view text, const base::Regex::Match& match, size_t group)
{
    std::string_view digits = match.group(text, group);
    return digits.empty() ? 0 : static_cast<int>(base::parseInt(digits).value_or(0));
}

bool isDay(int day)
{
    return day >= 1 && day <= 31;
}

bool isMonth(int month)
{
    return month >= 1 && month <= 12;
}

bool overlaps(const DataMatch& a, const DataMatch& b)
{
    return a.offset < b.offset + b.length && b.offset < a.offset + a.length;
}

// Adds each candidate, in order, that overlaps nothing taken so far, earlier candidates of its own
// kind included.
void takeFree(std::vector<DataMatch>& taken, std::vector<DataMatch> candidates)
{
    for (auto& candidate : candidates) {
        bool free = std::none_of(taken.begin(), taken.end(),
                                 [&](const DataMatch& other) { return overlaps(candidate, other); });
        if (free)
            taken.push_back(std::move(candidate));
    }
}

bool isDigitCodePoint(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9) ||
           (c >= 0xFF10 && c <= 0xFF19);
}

// Cheap looks at the bytes that rule a kind out before its (costly) patterns run.
bool mayHoldLink(std::string_view text)
{
    if (text.find('@') != std::string_view::npos || text.find(':') != std::string_view::npos)
        return true;
    // A host ends in "." and a top-level domain of letters (non-ASCII bytes: "рф").
    for (size_t at = text.find('.'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('.', at + 1)) {
        unsigned char next = static_cast<unsigned char>(text[at + 1]);
        if (std::isalpha(next) || next >= 0x80)
            return true;
    }
    return false;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool mayHoldDate(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), isAsciiDigit);
}

// Four digits and a "/" or "." right after them: the start of a year-first date.
bool mayHoldYearFirstDate(std::string_view text)
{
    int digits = 0;
    for (char c : text) {
        if ((c == '/' || c == '.') && digits == 4)
            return true;
        digits = isAsciiDigit(c) ? digits + 1 : 0;
    }
    return false;
}

bool isPhonePunctuation(char32_t c)
{
    switch (c) {
    case U' ': case U'\t': case U'+': case U'-': case U'(': case U')': case U'.': case U'/': case U'[': case U']':
    case 0x00A0: case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
    case 0x202F: case 0x3000: case 0xFF08: case 0xFF09: case 0xFF0B: case 0xFF0D: case 0xFF0E: case 0xFF0F:
        return true;
    default:
        return false;
    }
}

// Phone numbers are runs of digits, spaces and phone punctuation; the matcher runs only when
// one such run holds enough digits for the shortest number.
bool mayHoldPhone(std::string_view text)
{
    int digits = 0;
    for (char32_t c : base::toUtf32(text)) {
        if (isDigitCodePoint(c)) {
            if (++digits >= kMinPhoneDigits)
                return true;
        } else if (!isPhonePunctuation(c)) {
            digits = 0;
        }
    }
    return false;
}

// The number as written up to its last digit before an extension ("доб. 123", "ext. 12"). The
// extension is dialled once the call connects; left in, its digits would run on into the
// subscriber's number and call someone else.
std::string withoutExtension(const std::string& raw, const pn::PhoneNumber& number)
{
    if (!number.has_extension() || number.extension().empty())
        return raw;
    auto characters = base::graphemes(raw);
    size_t end = characters.size();
    size_t extensionDigits = number.extension().size();
    while (end > 0 && extensionDigits > 0) {
        if (base::isNumber(characters[end - 1]))
            --extensionDigits;
        --end;
    }
    while (end > 0 && !base::isNumber(characters[end - 1]))
        --end;
    if (end == 0)
        return raw;
    const std::string_view last = characters[end - 1];
    return raw.substr(0, static_cast<size_t>(last.data() - raw.data()) + last.size());
}

} // namespace

struct DataDetector::Patterns {
    base::Regex link{linkPattern()};
    // 2024-05-12, 2024-05-12T10:30(:00)
    base::Regex isoDate{R"((?<![\p{N}\-])(\d{4})-(\d{2})-(\d{2})(?:[T ]\d{2}:\d{2}(?::\d{2})?)?(?![\p{N}]|-\p{N}))"};
    // 2024/05/12, 2024.5.12
    base::Regex yearFirstDate{R"((?<![\p{N}.,/\-])(\d{4})([./])(\d{1,2})\2(\d{1,2})(?![\p{N}]|[.,/\-]\p{N}))"};
    // 12.05.2024, 12/05/24, 12-05-2024, optionally with a time
    base::Regex numericDate{R"((?<![\p{N}.,/\-])(\d{1,2})([./\-])(\d{1,2})\2(\d{4}|\d{2})(?:,?\s+(?:в\s+)?\d{1,2}:\d{2})?)"
                            R"((?![\p{N}]|[.,/\-]\p{N}))"};
    // 12 мая 2024 г., 1 января, май 2024
    base::Regex russianDate{russianDatePattern()};
    // May 12, 2024 · 12 May 2024 · 12th of May
    base::Regex englishDate{englishDatePattern()};
    AddressDetector address;
    const pn::PhoneNumberUtil& phoneUtil = *pn::PhoneNumberUtil::GetInstance();
};

DataDetector::DataDetector() : patterns_(std::make_unique<Patterns>()) {}

DataDetector::~DataDetector() = default;

std::vector<DataMatch> DataDetector::links(std::string_view text) const
{
    std::vector<DataMatch> found;
    if (!mayHoldLink(text))
        return found;
    for (const auto& match : patterns_->link.allMatches(text)) {
        std::string_view link = trimmedLink(text.substr(match.offset(), match.length()));
        if (link.empty() || link.back() == '.' || link.back() == '@')
            continue;
        DataMatch item;
        item.kind = DataMatch::Kind::link;
        item.offset = match.offset();
        item.length = link.size();
        item.url = urlFor(link);
        found.push_back(std::move(item));
    }
    return found;
}

std::vector<DataMatch> DataDetector::dates(std::string_view text) const
{
    std::vector<DataMatch> found;
    auto add = [&](const base::Regex::Match& match) {
        DataMatch item;
        item.kind = DataMatch::Kind::date;
        item.offset = match.offset();
        item.length = match.length();
        found.push_back(std::move(item));
    };
    if (!mayHoldDate(text))
        return found;
    for (const auto& match : patterns_->isoDate.allMatches(text))
        if (isMonth(number(text, match, 2)) && isDay(number(text, match, 3)))
            add(match);
    if (mayHoldYearFirstDate(text))
        for (const auto& match : patterns_->yearFirstDate.allMatches(text))
            if (isMonth(number(text, match, 3)) && isDay(number(text, match, 4)))
                add(match);
    for (const auto& match : patterns_->numericDate.allMatches(text)) {
        int first = number(text, match, 1);
        int second = number(text, match, 3);
        bool dayFirst = isDay(first) && isMonth(second);
        // Slashes are also written month first.
        bool monthFirst = match.group(text, 2) == "/" && isMonth(first) && isDay(second);
        if (dayFirst || monthFirst)
            add(match);
    }
    for (const auto& match : patterns_->russianDate.allMatches(text))
        if (!match.groups[1].matched || isDay(number(text, match, 1)))
            add(match);
    for (const auto& match : patterns_->englishDate.allMatches(text)) {
        size_t dayGroup = match.groups[1].matched ? 1 : 2;
        if (isDay(number(text, match, dayGroup)))
            add(match);
    }
    std::sort(found.begin(), found.end(), [](const DataMatch& a, const DataMatch& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.length > b.length;
    });
    std::vector<DataMatch> distinct;
    takeFree(distinct, std::move(found));
    return distinct;
}

std::vector<DataMatch> DataDetector::phoneNumbers(std::string_view text) const
{
    std::vector<DataMatch> found;
    if (!mayHoldPhone(text))
        return found;
    pn::PhoneNumberMatcher matcher(patterns_->phoneUtil, std::string(text), kDefaultPhoneRegion,
                                   pn::PhoneNumberMatcher::VALID, kMaxPhoneTries);
    pn::PhoneNumberMatch match;
    while (matcher.HasNext() && matcher.Next(&match)) {
        DataMatch item;
        item.kind = DataMatch::Kind::phoneNumber;
        item.offset = static_cast<size_t>(match.start());
        item.phoneNumber = withoutExtension(match.raw_string(), match.number());
        item.length = item.phoneNumber.size();
        found.push_back(std::move(item));
    }
    return found;
}

std::vector<DataMatch> DataDetector::addresses(std::string_view text) const
{
    std::vector<DataMatch> found;
    for (auto [offset, length] : patterns_->address.find(text)) {
        DataMatch item;
        item.kind = DataMatch::Kind::address;
        item.offset = offset;
        item.length = length;
        found.push_back(std::move(item));
    }
    return found;
}

std::vector<DataMatch> DataDetector::matches(std::string_view text) const
{
    std::vector<DataMatch> taken;
    takeFree(taken, links(text));
    takeFree(taken, addresses(text));
    takeFree(taken, dates(text));
    if (!taken.empty()) {
        // Phones are sought in the text with everything found so far blanked out, so that the
        // digits of a date or a link are never read as a number.
        std::string masked(text);
        for (const auto& match : taken)
            std::fill_n(masked.begin() + static_cast<std::ptrdiff_t>(match.offset), match.length, '#');
        takeFree(taken, phoneNumbers(masked));
    } else {
        takeFree(taken, phoneNumbers(text));
    }
    std::sort(taken.begin(), taken.end(),
              [](const DataMatch& a, const DataMatch& b) { return a.offset < b.offset; });
    return taken;
}

} // namespace lexora
