/*
 * Trims a short text and runs it through several recognisers, collecting their findings in one
 * TextAnalysis. The path check goes first and does not need the data detector. The detector's
 * matches then fill link, mail, phone and address, and its date and phone findings also decide
 * whether the text may be evaluated as arithmetic. A computed value ends the analysis at once, so
 * a quantity is looked for only when there is no math result. The detector, built on first use, is
 * the one piece of state that calls share.
 */
#include "core/detect/TextDetector.h"

#include "core/detect/DataDetector.h"
#include "core/detect/MathEvaluator.h"
#include "core/detect/QuantityParser.h"

#include "base/Text.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace lexora::TextDetector {
namespace {

constexpr size_t kMaxCharacters = 500;
constexpr const char* kWarmUpSample = "https://example.com +1 650 253 0000 2+2";

// HOME wins over the account database, and an empty HOME counts as unset.
std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::optional<std::string> existingPath(std::string_view text)
{
    if (text.find('\n') != std::string_view::npos)
        return std::nullopt;
    std::string path;
    // Dropping just the "~" keeps the slash as separator: with the home "/home/u", "~/a" becomes
    // "/home/u/a". Relative paths and the "~name" form are not taken as paths.
    if (text.starts_with("~/"))
        path = homeFolder() + std::string(text.substr(1));
    else if (text.starts_with("/"))
        path = std::string(text);
    else
        return std::nullopt;
    // The error_code overload reports a failed lookup as false where the other one would throw, so
    // an unreachable path simply counts as no path.
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return path;
    return std::nullopt;
}

// Reduces a text to its number characters, so that two spellings can be compared without
// punctuation: "+1 650-253" and "1650253" both give "1650253".
std::u32string numericCharacters(std::string_view text)
{
    std::u32string digits;
    for (std::string_view character : base::graphemes(text))
        if (base::isNumber(character))
            digits += base::firstCodePoint(character);
    return digits;
}

bool isCalculatorScalar(char32_t c)
{
    switch (c) {
    case U'+': case U'-': case U'*': case U'/': case U'^': case U'%': case U'(': case U')':
    case U'.': case U',': case U' ': case U'=':
    case 0x00D7: case 0x00F7: case 0x2212: case 0x00B7: case 0x00A0:
        return true;
    default:
        return c >= U'0' && c <= U'9';
    }
}

} // namespace

const DataDetector* detector()
{
    // Built once; a detector that cannot be built leaves links, phones, addresses and dates
    // unrecognised for the whole process. Never destroyed: a background warm-up may still be
    // using it while the process exits.
    static const DataDetector* const shared = []() -> const DataDetector* {
        try {
            return new DataDetector();
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return shared;
}

bool looksLikeMath(std::string_view text)
{
    // A minus is counted apart from the other operators because it is also a separator:
    // "2024-01-15" has two and nothing else, so it is refused, while "5-3" and "1-2-3+4" pass. A
    // plain number passes too.
    int minuses = 0;
    bool hasOperator = false;
    for (char32_t c : base::toUtf32(text)) {
        if (!isCalculatorScalar(c))
            return false;
        if (c == U'+' || c == U'*' || c == U'/' || c == U'^' || c == 0x00D7 || c == 0x00F7 || c == 0x00B7)
            hasOperator = true;
        if (c == U'-' || c == 0x2212)
            ++minuses;
    }
    // Two hyphens without another operator are the shape of dates and phone numbers.
    return hasOperator || minuses < 2;
}

TextAnalysis analyze(std::string_view input)
{
    TextAnalysis analysis;
    std::string_view text = base::trimmed(input);
    // The byte test first: a selection may be megabytes long, and no real text of 500
    // characters needs 64 bytes for each.
    if (text.empty() || text.size() > kMaxCharacters * 64 || base::graphemeCount(text) > kMaxCharacters)
        return analysis;

    analysis.filePath = existingPath(text);

    bool isDate = false;
    if (const DataDetector* found = detector()) {
        size_t textUnits = base::utf16Length(text);
        // For link, mail, phone and address the first usable match wins; later ones of that kind
        // are ignored.
        for (const DataMatch& match : found->matches(text)) {
            std::string_view matched = text.substr(match.offset, match.length);
            switch (match.kind) {
            case DataMatch::Kind::link: {
                if (match.url.starts_with("mailto:") && !analysis.email) {
                    std::string address = match.url;
                    // Removes every "mailto:" in the link, not just the leading one.
                    for (size_t at = address.find("mailto:"); at != std::string::npos; at = address.find("mailto:"))
                        address.erase(at, 7);
                    analysis.email = address;
                } else if ((match.url.starts_with("http:") || match.url.starts_with("https:")) && !analysis.url) {
                    analysis.url = match.url;
                }
                break;
            }
            case DataMatch::Kind::phoneNumber:
                if (!analysis.phone && !match.phoneNumber.empty())
                    analysis.phone = match.phoneNumber;
                break;
            case DataMatch::Kind::address:
                // The 70 % share is compared in whole numbers, in UTF-16 units on both sides: a
                // text of 20 units needs an address of at least 14.
                if (!analysis.address && base::utf16Length(matched) * 10 >= textUnits * 7)
                    analysis.address = std::string(matched);
                break;
            case DataMatch::Kind::date:
                // Only a date that spans the whole text rules out arithmetic.
                if (base::utf16Length(matched) == textUnits)
                    isDate = true;
                break;
            }
        }

        // A number such as "+16502530000" consists of calculator characters and has a plus, so
        // looksLikeMath accepts it; equal digits in the phone match and the text keep it from
        // being evaluated.
        bool textIsThePhone = analysis.phone && numericCharacters(*analysis.phone) == numericCharacters(text);
        if (!isDate && !textIsThePhone && looksLikeMath(text)) {
            if (auto value = MathEvaluator::evaluate(text)) {
                analysis.math = TextAnalysis::Math{std::string(text), *value};
                return analysis;
            }
        }
    }

    if (text.find('\n') == std::string_view::npos)
        analysis.quantity = QuantityParser::parse(text);
    return analysis;
}

void warmUp()
{
    (void)analyze(kWarmUpSample);
}

} // namespace lexora::TextDetector
