/*
 * Lists the text transforms as rows and ends with the statistics row. One reason, worked out from
 * the selection, is attached to every row.
 */
#include "app/panel/TransformsProvider.h"

#include "base/Text.h"

namespace lexora {

std::vector<PanelItem> TransformsProvider::items(const PanelProviderContext& context) const
{
    const std::string& selection = context.capture.text;
    bool blank = base::isBlank(selection);
    std::optional<std::string> reason;
    if (blank)
        reason = "Нужен выделенный текст";
    else if (selection.size() > kMaxTextBytes)
        reason = "Текст длиннее 1 МБ";
    std::vector<PanelItem> rows;
    for (TextTransform transform : kAllTextTransforms) {
        // A blank selection skips `applies`, so all transforms are listed with the reason.
        if (!blank && !applies(transform, selection))
            continue;
        rows.push_back({PanelItemID::transform(std::string(rawValue(transform))),
            PanelItem::Section::transform, std::string(title(transform)), std::nullopt,
            std::string(icon(transform)), PanelItem::Kind::transform(transform), reason});
    }
    rows.push_back({PanelItemID::stats(), PanelItem::Section::transform, "Посчитать слова и символы",
        std::nullopt, "number", PanelItem::Kind::stats(), reason});
    return rows;
}

} // namespace lexora
