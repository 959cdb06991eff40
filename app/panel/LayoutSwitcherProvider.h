#pragma once

#include "app/panel/PanelItemProvider.h"

#include <functional>
#include <optional>
#include <string>

namespace lexora {

// The selection converted to the other keyboard layout by the context's converter.
class LayoutSwitcherProvider final : public PanelItemProvider {
public:
    std::vector<PanelItem> items(const PanelProviderContext& context) const override;
};

} // namespace lexora
