#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// The nineteen units a measure can carry; the raw value of each is its case name.
enum class UnitKey { km, m, cm, mm, mi, ft, inch, yd, kg, g, lb, oz, celsius, fahrenheit, l, ml, gal, kmh, mph };

inline constexpr std::array<UnitKey, 19> kAllUnitKeys = {
    UnitKey::km, UnitKey::m,  UnitKey::cm,      UnitKey::mm,         UnitKey::mi, UnitKey::ft,  UnitKey::inch,
    UnitKey::yd, UnitKey::kg, UnitKey::g,       UnitKey::lb,         UnitKey::oz, UnitKey::celsius,
    UnitKey::fahrenheit,      UnitKey::l,       UnitKey::ml,         UnitKey::gal, UnitKey::kmh, UnitKey::mph};

enum class Dimension { length, mass, temperature, volume, speed };

std::string_view rawValue(UnitKey unit);
std::optional<UnitKey> unitKeyFromRawValue(std::string_view raw);
Dimension dimension(UnitKey unit);
// The display symbol ("км", "°C", "mi").
std::string_view symbol(UnitKey unit);
// The fixed unit a value converts into (metric to imperial and back).
UnitKey counterpart(UnitKey unit);
// The value in / from the base unit of the unit's dimension (m, kg, K, l, m/s).
double toBaseUnit(double value, UnitKey unit);
double fromBaseUnit(double value, UnitKey unit);

// An amount of money or a measure.
class Quantity {
public:
    enum class Case { money, measure };

    static Quantity money(double amount, std::string currency) { return Quantity(Case::money, amount, std::move(currency), UnitKey::km); }
    static Quantity measure(double value, UnitKey unit) { return Quantity(Case::measure, value, {}, unit); }

    Case kind() const { return case_; }
    bool isMoney() const { return case_ == Case::money; }
    bool isMeasure() const { return case_ == Case::measure; }
    // Money: the amount and its upper-case ISO 4217 code.
    double amount() const { return number_; }
    const std::string& currency() const { return currency_; }
    // Measure: the value and its unit.
    double value() const { return number_; }
    UnitKey unit() const { return unit_; }

    bool operator==(const Quantity& other) const
    {
        if (case_ != other.case_ || number_ != other.number_)
            return false;
        return case_ == Case::money ? currency_ == other.currency_ : unit_ == other.unit_;
    }

private:
    Quantity(Case kind, double number, std::string currency, UnitKey unit)
        : case_(kind), number_(number), currency_(std::move(currency)), unit_(unit)
    {
    }

    Case case_;
    double number_;
    std::string currency_;
    UnitKey unit_;
};

} // namespace lexora
