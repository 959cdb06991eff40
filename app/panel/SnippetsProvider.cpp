#include "app/panel/SnippetsProvider.h"

#include "app/runtime/AppModel.h"
#include "base/Text.h"
#include "base/TextScan.h"

namespace lexora {
namespace {

constexpr size_t kSubtitleCharacters = 80;
// The subtitle is read from this much of the text at most, cut at a code point: a long snippet
// costs no more at each opening than a short one.
constexpr size_t kSubtitleSourceBytes = 1024;

std::string_view boundedStart(std::string_view text)
{
    if (text.size() <= kSubtitleSourceBytes)
        return text;
    size_t end = kSubtitleSourceBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The text's start on one line, each line break shown as " ⏎ ", cut to 80 characters.
std::string subtitle(std::string_view text)
{
    std::string shown;
    size_t count = 0;
    auto append = [&](std::string_view character) {
        if (count == kSubtitleCharacters)
            return false;
        shown += character;
        ++count;
        return true;
    };
    base::forEachCharacter(boundedStart(text), [&](std::string_view character) {
        if (character != "\n" && character != "\r\n")
            return append(character);
        return append(" ") && append("\u23CE") && append(" ");
    });
    return shown;
}

} // namespace

std::vector<PanelItem> SnippetsProvider::items(const PanelProviderContext& context) const
{
    std::vector<PanelItem> rows;
    const auto& snippets = context.app.snippets.all.get();
    rows.reserve(snippets.size());
    for (const Snippet& snippet : snippets) {
        if (!snippet.isEnabled)
            continue;
        rows.push_back({PanelItemID::snippet(snippet.id), PanelItem::Section::snippets, snippet.keyword,
            subtitle(snippet.text), "text.badge.plus", PanelItem::Kind::snippet(snippet), std::nullopt});
    }
    return rows;
}

} // namespace lexora
