/*
 * Offers a row that inserts the converted selection, or no row when the selection is blank, the
 * converter is unset or it returns nothing.
 */
#include "app/panel/LayoutSwitcherProvider.h"

#include "base/Text.h"

namespace lexora {

std::vector<PanelItem> LayoutSwitcherProvider::items(const PanelProviderContext& context) const
{
    const std::string& selection = context.capture.text;
    if (base::isBlank(selection) || !context.convertLayout)
        return {};
    auto conversion = context.convertLayout(selection);
    if (!conversion)
        return {};
    PanelItem row{PanelItemID::dynamic("layout"), PanelItem::Section::smart, conversion->text,
        "Исправить раскладку", "keyboard", PanelItem::Kind::insert(conversion->text), std::nullopt};
    // An unsure conversion moves to the transform section with at most 60 graphemes as a preview,
    // and still inserts the whole text.
    if (!conversion->confident) {
        row.section = PanelItem::Section::transform;
        row.title = "Сменить раскладку";
        row.subtitle = std::string(base::graphemePrefix(conversion->text, 60));
    }
    return {row};
}

} // namespace lexora
