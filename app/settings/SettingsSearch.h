#pragma once

#include "app/settings/SettingsSection.h"
#include "kit/settings_ui/SettingsSearchItem.h"

#include <vector>

namespace lexora {

class AppModel;
struct AIAction;
struct Snippet;

// The entries the settings window's search finds: the fixed settings, then one per action and
// one per snippet, the first of each identity winning. Main thread.
namespace SettingsSearch {

using Item = orvane::SettingsSearchItem<SettingsSection>;

// Made on first use (after the launch has given error reports their endpoint) and kept for the
// life of the process.
const std::vector<Item>& fixed();
// From the stores as they are now: disabled actions and snippets count too.
std::vector<Item> items(AppModel& app);
std::vector<Item> items(const std::vector<AIAction>& actions, const std::vector<Snippet>& snippets);

} // namespace SettingsSearch

} // namespace lexora
