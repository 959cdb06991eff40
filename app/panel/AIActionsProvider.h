#pragma once

#include "app/panel/PanelItemProvider.h"

namespace lexora {

// One row per enabled AI action, with the reason it cannot run on this text.
class AIActionsProvider final : public PanelItemProvider {
public:
    std::vector<PanelItem> items(const PanelProviderContext& context) const override;
};

} // namespace lexora
