/*
 * Reads a short text as an amount of money or a measure, and writes a measure out in its
 * counterpart unit. Parsing lower-cases the text, tries a leading currency symbol, then splits a
 * leading number from the word behind it and looks that word up among the currencies first and the
 * units second. Both alias tables are built on first use and only read afterwards. Conversion is a
 * separate step that takes the value and unit of a parsed measure.
 */
#include "core/detect/QuantityParser.h"

#include "core/detect/MathEvaluator.h"

#include "base/Text.h"
#include "base/TextTrim.h"

#include <array>
#include <cmath>
#include <vector>

namespace lexora::QuantityParser {
namespace {

constexpr size_t kMaxQuantityCharacters = 40;
constexpr const char* kDisplayLocale = "ru_RU";

// Tried in this order at the start of the text.
constexpr std::array<std::string_view, 7> kCurrencySymbols = {"$", "€", "£", "₽", "¥", "₴", "₸"};

// Erases in place and searches on from the same offset, because the text behind the erased piece
// has moved there. `what` must not be empty: an empty match erases nothing and the loop would not
// end.
void removeAll(std::string& text, std::string_view what)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

// A comma becomes a point wherever it stands, so "1 234,5" gives "1234.5", while "1,234" gives
// "1.234" and not a thousand.
std::string withoutSpaces(std::string_view text)
{
    std::string result(text);
    removeAll(result, " ");
    removeAll(result, "\u00A0");
    for (char& c : result)
        if (c == ',')
            c = '.';
    return result;
}

// After a currency symbol only a plain decimal is money: an optional "-", digits, an optional
// point with digits. "inf", "nan", hexadecimal and exponents are not amounts.
bool isPlainDecimal(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // Refuses "", "-" and ".", which pass the loop without a digit; "5." and ".5" are accepted.
    return digits;
}

// Lets an abbreviation such as "руб." match its alias; dots inside the text stay. The result is a
// view into the argument.
std::string_view trimmedDots(std::string_view text)
{
    while (!text.empty() && text.front() == '.')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    return text;
}

} // namespace

// Keys must be lower case, since parse looks up lower-cased text, and each entry of
// kCurrencySymbols needs a key here, because parse fetches its code with at(), which throws on a
// missing one.
const std::unordered_map<std::string, std::string>& currencyAliases()
{
    static const std::unordered_map<std::string, std::string> aliases = [] {
        const std::pair<const char*, std::vector<const char*>> table[] = {
            {"USD", {"$", "usd", "dollar", "dollars", "долл", "доллар", "доллара", "долларов", "бакс", "баксов"}},
            {"EUR", {"€", "eur", "euro", "euros", "евро"}},
            {"RUB", {"₽", "rub", "руб", "рубль", "рубля", "рублей", "р"}},
            {"GBP", {"£", "gbp", "фунт стерлингов"}},
            {"UAH", {"₴", "uah", "грн", "гривен", "гривна"}},
            {"KZT", {"₸", "kzt", "тенге"}},
            {"JPY", {"¥", "jpy", "иен"}},
            {"CNY", {"cny", "юань", "юаней"}},
            {"CHF", {"chf", "франк", "франков"}},
            {"TRY", {"try", "лир", "лира"}},
            {"GEL", {"gel", "лари"}},
            {"AMD", {"amd", "драм"}},
            {"AED", {"aed", "дирхам"}},
            {"RSD", {"rsd"}},
            {"PLN", {"pln"}},
            {"CZK", {"czk"}},
            {"THB", {"thb"}},
            {"BYN", {"byn"}},
            {"CAD", {"cad"}},
            {"AUD", {"aud"}},
        };
        std::unordered_map<std::string, std::string> map;
        // emplace keeps the first entry, so a word listed under two codes would stay with the
        // earlier row.
        for (const auto& [code, words] : table)
            for (const char* word : words)
                map.emplace(word, code);
        return map;
    }();
    return aliases;
}

// Keys must be lower case and free of spaces, as parse looks a word up a second time with its
// spaces removed.
const std::unordered_map<std::string, UnitKey>& unitAliases()
{
    static const std::unordered_map<std::string, UnitKey> aliases = [] {
        const std::pair<UnitKey, std::vector<const char*>> table[] = {
            {UnitKey::km, {"km", "км"}},
            {UnitKey::m, {"m", "м"}},
            {UnitKey::cm, {"cm", "см"}},
            {UnitKey::mm, {"mm", "мм"}},
            {UnitKey::mi, {"mi", "mile", "miles", "миль", "миля", "мили"}},
            {UnitKey::ft, {"ft", "feet", "foot", "фут", "футов", "фута"}},
            {UnitKey::inch, {"in", "inch", "inches", "\"", "дюйм", "дюймов", "дюйма"}},
            {UnitKey::yd, {"yd", "yard", "yards", "ярд", "ярдов"}},
            {UnitKey::kg, {"kg", "кг"}},
            {UnitKey::g, {"g", "г", "гр"}},
            {UnitKey::lb, {"lb", "lbs", "pound", "pounds", "фунт", "фунтов", "фунта"}},
            {UnitKey::oz, {"oz", "ounce", "ounces", "унц", "унций", "унции"}},
            {UnitKey::celsius, {"°c", "c", "℃", "градусов"}},
            {UnitKey::fahrenheit, {"°f", "f", "℉"}},
            {UnitKey::l, {"l", "л", "литр", "литров", "литра"}},
            {UnitKey::ml, {"ml", "мл"}},
            {UnitKey::gal, {"gal", "gallon", "gallons", "галлон", "галлонов"}},
            {UnitKey::kmh, {"km/h", "kmh", "kph", "км/ч"}},
            {UnitKey::mph, {"mph"}},
        };
        std::unordered_map<std::string, UnitKey> map;
        for (const auto& [unit, words] : table)
            for (const char* word : words)
                map.emplace(word, unit);
        return map;
    }();
    return aliases;
}

std::optional<double> number(std::string_view text)
{
    std::string plain = withoutSpaces(text);
    if (plain.empty())
        return std::nullopt;
    // Locale-free: an optional sign, digits, a point, an exponent; never "inf", "nan" or hex.
    return base::parseDouble(plain);
}

// "12,5 КГ" becomes "12,5 кг"; the number part is the first five bytes, "12,5 ", read as 12.5, and
// the rest "кг" makes it a measure in kilograms.
std::optional<Quantity> parse(std::string_view input)
{
    // The limit is checked before the text is lower-cased, so that a long selection is never
    // read whole.
    std::string_view original = base::trimmed(input);
    if (base::hasMoreCharactersThan(original, kMaxQuantityCharacters))
        return std::nullopt;
    std::string text = base::lowercased(original);
    if (text.empty() || base::hasMoreCharactersThan(text, kMaxQuantityCharacters))
        return std::nullopt;

    // A symbol followed by anything but a plain decimal does not end the parse here, but the
    // number scan below then stops at the symbol itself, finds no number and returns none. "$ 1
    // 500,50" is cleaned to "1500.50" and accepted.
    for (std::string_view currencySymbol : kCurrencySymbols) {
        if (!text.starts_with(currencySymbol))
            continue;
        std::string rest = withoutSpaces(std::string_view(text).substr(currencySymbol.size()));
        if (!isPlainDecimal(rest))
            continue;
        if (auto amount = base::parseDouble(rest))
            return Quantity::money(*amount, currencyAliases().at(std::string(currencySymbol)));
    }

    // The number runs from the start (one "-" allowed) over digits, points, commas and spaces.
    auto characters = base::graphemes(text);
    size_t index = 0;
    if (!characters.empty() && characters[0] == "-")
        ++index;
    // The run is gathered loosely and judged by number() afterwards. Letters end it, so in "5e3 m"
    // the number is 5 and the rest "e3 m" matches no alias.
    while (index < characters.size()) {
        std::string_view c = characters[index];
        if (c == "." || c == "," || c == " " || c == "\u00A0" || base::isNumber(c))
            ++index;
        else
            break;
    }
    // The graphemes are views into `text`, so the pointer difference is the byte offset where the
    // number ends; `text` must not change between the split and this line.
    size_t numberEnd = index < characters.size()
                           ? static_cast<size_t>(characters[index].data() - text.data())
                           : text.size();
    auto value = number(std::string_view(text).substr(0, numberEnd));
    if (!value)
        return std::nullopt;

    // Copied into a string of its own because the maps are keyed by std::string and removeAll
    // edits it below.
    std::string rest(trimmedDots(base::trimmedSpaces(std::string_view(text).substr(numberEnd))));
    // A bare number is no quantity.
    if (rest.empty())
        return std::nullopt;
    // The whole rest has to match, which keeps "фунт" a unit of mass while "фунт стерлингов" is
    // money.
    if (auto code = currencyAliases().find(rest); code != currencyAliases().end())
        return Quantity::money(*value, code->second);
    if (auto unit = unitAliases().find(rest); unit != unitAliases().end())
        return Quantity::measure(*value, unit->second);
    // Second try for units written with inner spaces, such as "км / ч" for "км/ч". It comes after
    // the currency lookup, which needs the space in "фунт стерлингов".
    removeAll(rest, " ");
    if (auto unit = unitAliases().find(rest); unit != unitAliases().end())
        return Quantity::measure(*value, unit->second);
    return std::nullopt;
}

// For 10 km the steps are 10000 m, then 6.2137 miles, then 6.21 followed by "mi". 500 ml becomes
// 0.5, then about 17.64 oz.
std::string convert(double value, UnitKey unit)
{
    UnitKey target = counterpart(unit);
    // Millilitres go to ounces of mass: the litre value is taken as kilograms.
    double converted = fromBaseUnit(toBaseUnit(value, unit), target);
    // Rounds to two decimals here, since format alone would keep up to ten; a result smaller than
    // 0.005 in magnitude becomes zero.
    double rounded = std::round(converted * 100) / 100;
    return MathEvaluator::format(rounded, true, kDisplayLocale) + " " + std::string(symbol(target));
}

} // namespace lexora::QuantityParser
