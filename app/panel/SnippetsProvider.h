#pragma once

#include "app/panel/PanelItemProvider.h"

namespace lexora {

// One row per enabled snippet.
class SnippetsProvider final : public PanelItemProvider {
public:
    std::vector<PanelItem> items(const PanelProviderContext& context) const override;
};

} // namespace lexora
