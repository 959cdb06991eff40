#pragma once

#include "app/panel/PanelItemProvider.h"

namespace lexora {

// The text transforms that apply to the selection, then the statistics.
class TransformsProvider final : public PanelItemProvider {
public:
    // They run on the main thread at once: past this a selection would stall the panel for
    // seconds, so the rows say so instead.
    static constexpr size_t kMaxTextBytes = 1024 * 1024;

    std::vector<PanelItem> items(const PanelProviderContext& context) const override;
};

} // namespace lexora
