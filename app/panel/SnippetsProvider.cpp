#include "app/panel/SnippetsProvider.h"

#include "app/runtime/AppModel.h"
#include "base/Strings.h"
#include "base/Text.h"

namespace lexora {

std::vector<PanelItem> SnippetsProvider::items(const PanelProviderContext& context) const
{
    std::vector<PanelItem> rows;
    for (const Snippet& snippet : context.app.snippets.all.get()) {
        if (!snippet.isEnabled)
            continue;
        std::string joined;
        for (char c : snippet.text) {
            if (c == '\n')
                joined += " \u23CE ";
            else
                joined += c;
        }
        rows.push_back({PanelItemID::snippet(snippet.id), PanelItem::Section::snippets, snippet.keyword,
            std::string(base::graphemePrefix(joined, 80)), "text.badge.plus",
            PanelItem::Kind::snippet(snippet), std::nullopt});
    }
    return rows;
}

} // namespace lexora
