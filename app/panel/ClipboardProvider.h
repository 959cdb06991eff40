#pragma once

#include "app/panel/PanelItemProvider.h"

namespace lexora {

// Appending the selection to the clipboard and pasting the clipboard as plain text.
class ClipboardProvider final : public PanelItemProvider {
public:
    std::vector<PanelItem> items(const PanelProviderContext& context) const override;
};

} // namespace lexora
