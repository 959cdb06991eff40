#pragma once

#include "app/panel/PanelItemProvider.h"

#include <string>
#include <string_view>

namespace lexora {

// Rows that act on what the selection was recognised as: a link, an address, a number, a path, an
// expression, a measure.
// The address that shows a place: a maps application when one is installed, else OpenStreetMap.
std::string mapAddress(std::string_view address);

class SmartActionsProvider final : public PanelItemProvider {
public:
    std::vector<PanelItem> items(const PanelProviderContext& context) const override;
};

} // namespace lexora
