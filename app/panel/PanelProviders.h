#pragma once

#include "app/panel/PanelItemProvider.h"

#include <memory>
#include <thread>
#include <vector>

namespace lexora {

// Every row the panel may offer for one opening, from the providers in their fixed order.
namespace PanelProviders {

// Smart actions, layout fix, AI actions, transforms, clipboard, snippets, other rows.
const std::vector<std::unique_ptr<PanelItemProvider>>& all();
// The providers' rows in provider order; nothing sorted or removed. Main thread.
std::vector<PanelItem> items(const CapturedContext& capture, AppModel& app, const SelectionConverter& convertLayout = {});
// Loads the text detector's data off the main thread, so that the first opening does not wait
// for it. Returns at once; the thread must be joined before the program's statics, which it
// fills, are destroyed at exit.
std::jthread warmUp();

} // namespace PanelProviders
} // namespace lexora
