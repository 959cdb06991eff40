/*
 * Builds the shared setting keys, pairing a row name and default with functions that turn the
 * value into text and back. Each key is a function-local static, made at the first call and kept
 * for the rest of the run, so holders may keep a reference to it. Most values go through
 * `jsonSettingKey`; the model, the panel spot and the currencies have text forms of their own.
 */
#include "app/stores/SettingKeys.h"

#include "app/stores/JsonSettingKey.h"
#include "base/Text.h"
#include "core/ai/AnthropicProvider.h"

#include <cmath>

namespace lexora::SettingKeys {

namespace {

// A single item that is not a string makes the whole list undecodable, so the default, an empty
// list, is used instead of a partial one.
SettingKey<std::vector<std::string>> textList(std::string name)
{
    return jsonSettingKey<std::vector<std::string>>(
        std::move(name), {}, [](const std::vector<std::string>& list) { return base::Json(list); },
        [](const base::Json& json) -> std::optional<std::vector<std::string>> {
            if (!json.is_array())
                return std::nullopt;
            std::vector<std::string> list;
            for (const base::Json& item : json) {
                if (!item.is_string())
                    return std::nullopt;
                list.push_back(item.get<std::string>());
            }
            return list;
        });
}

} // namespace

const SettingKey<std::string>& model()
{
    static const auto key
        = SettingKey<std::string>::string("model", std::string(AnthropicProvider::defaultModel));
    return key;
}

const SettingKey<PanelSpot>& panelSpot()
{
    static const SettingKey<PanelSpot> key{"panel.spot", PanelSpot::defaultSpot(),
        [](const std::string& text) { return PanelSpot::fromJsonText(text); },
        [](const PanelSpot& spot) -> std::optional<std::string> {
            // This key does not pass through `jsonSettingKey`, so its check for NaN and infinity
            // is made here; nullopt means nothing is written.
            if (!std::isfinite(spot.x) || !std::isfinite(spot.top))
                return std::nullopt;
            return spot.toJsonText();
        }};
    return key;
}

const SettingKey<std::vector<std::string>>& pinnedItems()
{
    static const auto key = textList("panel.pinned");
    return key;
}

const SettingKey<std::vector<std::string>>& recentItems()
{
    static const auto key = textList("panel.recent");
    return key;
}

const SettingKey<std::vector<RemoteModel>>& remoteModels()
{
    static const auto key = jsonSettingKey<std::vector<RemoteModel>>(
        "models.remote", {},
        [](const std::vector<RemoteModel>& models) { return RemoteModel::listToJson(models); },
        [](const base::Json& json) { return RemoteModel::listFromJson(json); });
    return key;
}

const SettingKey<std::map<std::string, int64_t>>& emojiUsage()
{
    static const auto key = jsonSettingKey<std::map<std::string, int64_t>>(
        "emoji.usage", {}, [](const std::map<std::string, int64_t>& counts) { return base::Json(counts); },
        [](const base::Json& json) -> std::optional<std::map<std::string, int64_t>> {
            if (!json.is_object())
                return std::nullopt;
            std::map<std::string, int64_t> counts;
            for (auto it = json.begin(); it != json.end(); ++it) {
                // One count that is not an integer, such as 2.5, rejects the whole map.
                if (!it.value().is_number_integer())
                    return std::nullopt;
                counts[it.key()] = it.value().get<int64_t>();
            }
            return counts;
        });
    return key;
}

std::vector<std::string> decodeCurrencies(std::string_view text)
{
    std::vector<std::string> codes;
    size_t start = 0;
    // The bound includes the size, so empty text and text after a final comma still give one last,
    // empty piece, which is dropped. In " eur, ,usd" the pieces are " eur", " " and "usd", giving
    // EUR and USD.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view piece = text.substr(start, end - start);
        size_t first = piece.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            size_t last = piece.find_last_not_of(" \t");
            codes.push_back(base::uppercased(piece.substr(first, last - first + 1)));
        }
        // Steps over the comma; after the last piece this passes the size and ends the loop.
        start = end + 1;
    }
    return codes;
}

// Codes are joined without escaping, so a code must not contain a comma: it would be read back as
// two.
std::string encodeCurrencies(const std::vector<std::string>& codes)
{
    std::string text;
    for (size_t i = 0; i < codes.size(); ++i)
        text += (i == 0 ? "" : ",") + codes[i];
    return text;
}

const SettingKey<std::vector<std::string>>& currencies()
{
    // An empty stored text decodes to an empty list, not to these defaults, so a user's choice of
    // no currencies is kept.
    static const SettingKey<std::vector<std::string>> key{"currencies", {"EUR", "USD", "RUB"},
        [](const std::string& text) {
            return std::optional<std::vector<std::string>>(decodeCurrencies(text));
        },
        [](const std::vector<std::string>& codes) {
            return std::optional<std::string>(encodeCurrencies(codes));
        }};
    return key;
}

const SettingKey<HotkeyBindings>& hotkeys()
{
    static const auto key = jsonSettingKey<HotkeyBindings>(
        "hotkeys", HotkeyBindings::defaults(), [](const HotkeyBindings& b) { return b.toJson(); },
        [](const base::Json& json) { return HotkeyBindings::fromJson(json); });
    return key;
}

} // namespace lexora::SettingKeys
