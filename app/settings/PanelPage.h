#pragma once

#include "app/settings/HotkeyTools.h"
#include "base/Observable.h"
#include "kit/settings_ui/SettingsPage.h"

#include <vector>

namespace lexora {

class PageSlot;
class SettingsStore;

// The Panel section: the panel's hotkey, where the panel opens (tiles with drawn previews),
// where it opens without a text cursor, and the reset of the spot it was last dragged to.
class PanelPage : public orvane::SettingsPage {
public:
    PanelPage(SettingsStore& settings, const HotkeyTools& hotkeys, QWidget* parent = nullptr);

private:
    QWidget* placeCard();

    SettingsStore& settings_;
    PageSlot* place_;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
