#pragma once

#include "app/panel/PanelItemProvider.h"

namespace lexora {

// The text transforms that apply to the selection, then the statistics.
class TransformsProvider final : public PanelItemProvider {
public:
    std::vector<PanelItem> items(const PanelProviderContext& context) const override;
};

} // namespace lexora
