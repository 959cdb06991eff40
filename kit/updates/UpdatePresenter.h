#pragma once

#include "kit/updates/UpdateFeed.h"

#include <functional>
#include <string>

namespace orvane {

// What the updater shows the user. Main thread.
class UpdatePresenter {
public:
    virtual ~UpdatePresenter() = default;
    // Offers a newer version with its news. `decided` is called once: true to install it (in
    // place when `installsInPlace`, else by opening its release page), false for later or a close.
    virtual void offer(
        const UpdateItem& item, bool installsInPlace, std::function<void(bool install)> decided)
        = 0;
    // The outcome of a check or an installation the user asked for.
    virtual void tell(const std::string& text) = 0;
};

} // namespace orvane
