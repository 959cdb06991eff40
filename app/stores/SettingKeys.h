#pragma once

#include "app/stores/SettingKey.h"
#include "core/ai/RemoteModel.h"
#include "core/hotkeys/HotkeyBindings.h"
#include "core/panel/PanelSpot.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// The setting keys shared by more than one place, each made once.
namespace SettingKeys {

const SettingKey<std::string>& model(); // "model"
const SettingKey<PanelSpot>& panelSpot(); // "panel.spot"
const SettingKey<std::vector<std::string>>& pinnedItems(); // "panel.pinned"
const SettingKey<std::vector<std::string>>& recentItems(); // "panel.recent"
const SettingKey<std::vector<RemoteModel>>& remoteModels(); // "models.remote"
const SettingKey<std::map<std::string, int64_t>>& emojiUsage(); // "emoji.usage"
const SettingKey<std::vector<std::string>>& currencies(); // "currencies", codes joined by ","
const SettingKey<HotkeyBindings>& hotkeys(); // "hotkeys"

// The currencies' own text form: split at ",", pieces trimmed of spaces and tabs, upper-cased,
// empty ones dropped. Never fails: the empty text is the empty list.
std::vector<std::string> decodeCurrencies(std::string_view text);
std::string encodeCurrencies(const std::vector<std::string>& codes);

} // namespace SettingKeys
} // namespace lexora
