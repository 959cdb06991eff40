#pragma once

#include "app/panel/PanelItemProvider.h"

namespace lexora {

// The emoji picker and the last AI answer of this run.
class OtherItemsProvider final : public PanelItemProvider {
public:
    std::vector<PanelItem> items(const PanelProviderContext& context) const override;
};

} // namespace lexora
