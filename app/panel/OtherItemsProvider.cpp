/*
 * Returns the emoji row in every case and adds a row for the last AI result once the history holds
 * one.
 */
#include "app/panel/OtherItemsProvider.h"

#include "app/runtime/AppModel.h"
#include "base/Text.h"

namespace lexora {

std::vector<PanelItem> OtherItemsProvider::items(const PanelProviderContext& context) const
{
    std::vector<PanelItem> rows{{PanelItemID::emoji(), PanelItem::Section::other, "Эмодзи\u2026",
        std::nullopt, "face.smiling", PanelItem::Kind::emoji(), std::nullopt}};
    // The preview stops at 60 graphemes, so no visible character is cut in half.
    if (const auto& last = context.app.history.lastResult.get())
        rows.push_back({PanelItemID::lastResult(), PanelItem::Section::other, "Последний результат ИИ",
            std::string(base::graphemePrefix(last->text, 60)), "clock.arrow.circlepath",
            PanelItem::Kind::lastResult(), std::nullopt});
    return rows;
}

} // namespace lexora
