#pragma once

#include "app/settings/HotkeyTools.h"
#include "base/Observable.h"
#include "kit/settings_ui/SettingsPage.h"

#include <vector>

namespace lexora {

class EmojiStore;
class PageSlot;

// The Emoji section: the picker's hotkey, the pinned emoji as removable chips, and the use
// counts with their reset. Follows the store while open.
class EmojiPage : public orvane::SettingsPage {
public:
    EmojiPage(EmojiStore& store, const HotkeyTools& hotkeys, QWidget* parent = nullptr);

private:
    QWidget* listsCard();

    EmojiStore& store_;
    PageSlot* lists_;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
