#include "core/detect/MathEvaluator.h"

#include "base/NumberFormat.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <cmath>
#include <vector>

namespace lexora::MathEvaluator {
namespace {

constexpr size_t kMaxCharacters = 200;
constexpr int kMaxDepth = 49;
constexpr int kMaxFractionDigits = 10;
constexpr double kGroupingFrom = 10000;

std::string normalised(std::string_view input)
{
    std::string text(input);
    text = base::replacingAll(text, "\u00D7", "*");
    text = base::replacingAll(text, "\u00B7", "*");
    text = base::replacingAll(text, "\u00F7", "/");
    text = base::replacingAll(text, "\u2212", "-");
    text = base::replacingAll(text, "\u00A0", "");
    text = std::string(base::trimmed(text));
    if (!text.empty() && text.back() == '=')
        text.pop_back();
    text = base::replacingAll(text, " ", "");
    // A comma is always a decimal point here, never a thousands separator.
    text = base::replacingAll(text, ",", ".");
    return text;
}

bool isOperator(std::string_view character)
{
    return character == "+" || character == "-" || character == "*" || character == "/" || character == "^";
}

// Recursive descent over characters. Each rule stops at a character it does not expect and
// leaves it for the rule above; `failed` ends the whole evaluation.
class Parser {
public:
    explicit Parser(std::vector<std::string_view> characters) : characters_(std::move(characters)) {}

    std::optional<double> parseWhole()
    {
        double value = expression();
        if (failed_ || position_ != characters_.size())
            return std::nullopt;
        return value;
    }

private:
    bool at(std::string_view character) const
    {
        return position_ < characters_.size() && characters_[position_] == character;
    }

    double fail()
    {
        failed_ = true;
        return 0;
    }

    // term (("+" | "-") term)*; a right-hand term ending in "%" is a share of the running value.
    double expression()
    {
        double value = term();
        while (!failed_ && (at("+") || at("-"))) {
            bool add = at("+");
            ++position_;
            double right = term();
            if (failed_)
                break;
            if (percent_)
                right *= value;
            value = add ? value + right : value - right;
        }
        return value;
    }

    // power (("*" power) | ("/" power) | "%")*
    double term()
    {
        double value = power();
        percent_ = false;
        while (!failed_) {
            if (at("*")) {
                ++position_;
                value *= power();
                percent_ = false;
            } else if (at("/")) {
                ++position_;
                double divisor = power();
                percent_ = false;
                if (failed_ || divisor == 0)
                    return fail();
                value /= divisor;
            } else if (at("%")) {
                ++position_;
                value /= 100;
                percent_ = true;
            } else {
                break;
            }
        }
        return value;
    }

    // unary ("^" power)?, right-associative.
    double power()
    {
        double left = unary();
        if (failed_ || !at("^"))
            return left;
        ++position_;
        double exponent = power();
        return std::pow(left, exponent);
    }

    double unary()
    {
        if (at("-")) {
            ++position_;
            return -unary();
        }
        if (at("+")) {
            ++position_;
            return unary();
        }
        return primary();
    }

    double primary()
    {
        if (position_ >= characters_.size())
            return fail();
        if (at("(")) {
            ++position_;
            if (++depth_ > kMaxDepth)
                return fail();
            double value = expression();
            if (failed_ || !at(")"))
                return fail();
            ++position_;
            --depth_;
            return value;
        }
        std::string run;
        while (position_ < characters_.size() &&
               (characters_[position_] == "." || base::isNumber(characters_[position_]))) {
            run += characters_[position_];
            ++position_;
        }
        // Plain decimal digits and one point only: "1.2.3" and digits of other scripts fail.
        auto number = run.empty() ? std::nullopt : base::parseDouble(run);
        if (!number)
            return fail();
        return *number;
    }

    std::vector<std::string_view> characters_;
    size_t position_ = 0;
    int depth_ = 0;
    bool percent_ = false;
    bool failed_ = false;
};

} // namespace

std::optional<double> evaluate(std::string_view input)
{
    std::string text = normalised(input);
    auto characters = base::graphemes(text);
    if (characters.empty() || characters.size() > kMaxCharacters)
        return std::nullopt;
    bool hasOperator = false;
    for (size_t i = 1; i < characters.size() && !hasOperator; ++i)
        hasOperator = isOperator(characters[i]);
    // Plain numbers, a lone negative number and a lone percentage are no expressions.
    if (!hasOperator)
        return std::nullopt;
    // A number with a signed exponent ("1e-5") passed the test above but is still one number.
    if (base::parseDouble(text))
        return std::nullopt;
    auto value = Parser(std::move(characters)).parseWhole();
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::string format(double value, bool grouping, const char* locale)
{
    bool group = grouping && std::fabs(value) >= kGroupingFrom;
    if (auto text = base::formatDecimal(value, locale, kMaxFractionDigits, group))
        return *text;
    return base::formatDouble(value);
}

} // namespace lexora::MathEvaluator
