/*
 * Picks the tile colour of a panel row in two steps: the item is mapped to a colour name, and the
 * name is looked up in a fixed table for its RGB value or its text. The table is constant, so the
 * lookups share no changing state.
 */
#include "app/panel/PanelTint.h"

#include "core/panel/PanelItem.h"

#include <array>
#include <utility>

namespace lexora::PanelTint {
namespace {

struct Entry {
    Name name;
    std::string_view text;
    QRgb rgb;
};

// The common system palette of those names, light appearance.
constexpr std::array<Entry, 9> kColors = {{
    {Name::gray, "gray", 0x8E8E93},
    {Name::purple, "purple", 0xAF52DE},
    {Name::red, "red", 0xFF3B30},
    {Name::blue, "blue", 0x007AFF},
    {Name::indigo, "indigo", 0x5856D6},
    {Name::green, "green", 0x34C759},
    {Name::orange, "orange", 0xFF9500},
    {Name::teal, "teal", 0x30B0C7},
    {Name::yellow, "yellow", 0xFFCC00},
}};

const Entry& entry(Name name)
{
    // The search goes by name, so the table need not follow the order of the enum. A name without
    // an entry gets the first one, gray.
    for (const Entry& e : kColors)
        if (e.name == name)
            return e;
    return kColors[0];
}

} // namespace

Name of(const PanelItem& item)
{
    using Case = PanelItem::Kind::Case;
    auto id = item.id.kind();
    // Tested before the kind, or a calculator row that copies its result would turn orange.
    if (id == PanelItemID::Case::calculation || id == PanelItemID::Case::calculator)
        return Name::gray;
    switch (item.kind.kind()) {
    case Case::ai:
        return Name::purple;
    case Case::freeCommand:
        return Name::red;
    case Case::transform:
        return Name::blue;
    case Case::open:
    case Case::openWith:
    case Case::reveal:
        return Name::indigo;
    case Case::insert:
        return Name::green;
    case Case::copy:
    case Case::appendToClipboard:
    case Case::pastePlain:
        return Name::orange;
    case Case::snippet:
        return Name::teal;
    case Case::stats:
        return Name::gray;
    case Case::emoji:
        return Name::yellow;
    case Case::lastResult:
        return Name::purple;
    }
    return Name::gray;
}

// The table values have no alpha byte; `fromRgb` ignores alpha and gives an opaque colour.
QColor color(Name name) { return QColor::fromRgb(entry(name).rgb); }

std::string_view name(Name name) { return entry(name).text; }

} // namespace lexora::PanelTint
