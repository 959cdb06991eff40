/*
 * Answers questions about a unit from one constant table indexed by the enumerator's position, and
 * converts values through the base unit of a dimension. A conversion is toBaseUnit on the source
 * unit, then fromBaseUnit on the target. Neither compares dimensions, so the caller picks a pair
 * whose base values can stand for each other.
 */
#include "core/detect/Quantity.h"

#include "base/RawValue.h"

namespace lexora {
namespace {

struct UnitInfo {
    std::string_view raw;
    Dimension dimension;
    double factor; // base units per unit (temperatures are handled apart)
    std::string_view symbol;
    UnitKey counterpart;
};

// In the order of the enumeration.
constexpr std::array<UnitInfo, 19> kUnits = {{
    {"km", Dimension::length, 1000, "км", UnitKey::mi},
    {"m", Dimension::length, 1, "м", UnitKey::ft},
    {"cm", Dimension::length, 0.01, "см", UnitKey::inch},
    {"mm", Dimension::length, 0.001, "мм", UnitKey::inch},
    {"mi", Dimension::length, 1609.344, "mi", UnitKey::km},
    {"ft", Dimension::length, 0.3048, "ft", UnitKey::m},
    {"inch", Dimension::length, 0.0254, "in", UnitKey::cm},
    {"yd", Dimension::length, 0.9144, "yd", UnitKey::m},
    {"kg", Dimension::mass, 1, "кг", UnitKey::lb},
    {"g", Dimension::mass, 0.001, "г", UnitKey::oz},
    {"lb", Dimension::mass, 0.45359237, "lb", UnitKey::kg},
    {"oz", Dimension::mass, 0.028349523125, "oz", UnitKey::g},
    {"celsius", Dimension::temperature, 1, "°C", UnitKey::fahrenheit},
    {"fahrenheit", Dimension::temperature, 1, "°F", UnitKey::celsius},
    {"l", Dimension::volume, 1, "л", UnitKey::gal},
    {"ml", Dimension::volume, 0.001, "мл", UnitKey::oz},
    {"gal", Dimension::volume, 3.785411784, "gal", UnitKey::l},
    {"kmh", Dimension::speed, 1 / 3.6, "км/ч", UnitKey::mph},
    {"mph", Dimension::speed, 0.44704, "mph", UnitKey::kmh},
}};

// The enumerator's numeric value is the row index and a row does not repeat its key, so a unit
// added or moved in UnitKey needs the same change in kUnits.
const UnitInfo& info(UnitKey unit)
{
    return kUnits[static_cast<size_t>(unit)];
}

} // namespace

std::string_view rawValue(UnitKey unit)
{
    return info(unit).raw;
}

std::optional<UnitKey> unitKeyFromRawValue(std::string_view raw)
{
    return base::caseWithRawValue(kAllUnitKeys, raw);
}

Dimension dimension(UnitKey unit)
{
    return info(unit).dimension;
}

std::string_view symbol(UnitKey unit)
{
    return info(unit).symbol;
}

UnitKey counterpart(UnitKey unit)
{
    return info(unit).counterpart;
}

// Temperatures shift as well as scale, which a single factor cannot express: 212 °F gives (212 +
// 459.67) * 5 / 9 = 373.15 K.
double toBaseUnit(double value, UnitKey unit)
{
    switch (unit) {
    case UnitKey::celsius:
        return value + 273.15;
    case UnitKey::fahrenheit:
        return (value + 459.67) * 5 / 9;
    default:
        return value * info(unit).factor;
    }
}

// Inverse of toBaseUnit, so the two must change together: 10000 m in miles is 10000 / 1609.344,
// about 6.21.
double fromBaseUnit(double value, UnitKey unit)
{
    switch (unit) {
    case UnitKey::celsius:
        return value - 273.15;
    case UnitKey::fahrenheit:
        return value * 9 / 5 - 459.67;
    default:
        return value / info(unit).factor;
    }
}

} // namespace lexora
