#pragma once

#include "kit/settings_ui/SettingsSearchItem.h"

#include <memory>
#include <utility>
#include <vector>

namespace orvane {

// The entries a search looks through, shared rather than copied: an owner that keeps its index
// between keystrokes hands out the same one each time, and a list made anew is taken over whole.
template <class S> class SettingsSearchIndex {
public:
    using Items = std::vector<SettingsSearchItem<S>>;

    SettingsSearchIndex(Items items)
        : items_(std::make_shared<const Items>(std::move(items)))
    {
    }
    SettingsSearchIndex(std::shared_ptr<const Items> items)
        : items_(items ? std::move(items) : std::make_shared<const Items>())
    {
    }

    const Items& items() const { return *items_; }

private:
    std::shared_ptr<const Items> items_;
};

} // namespace orvane
