#pragma once

#include "app/panel/PanelItemProvider.h"

#include <functional>
#include <optional>
#include <string>

namespace lexora {

// The selection converted to the other keyboard layout, as the running switcher offers it.
class LayoutSwitcherProvider final : public PanelItemProvider {
public:
    struct Conversion {
        std::string text;
        bool confident = false;
    };
    // The switcher's conversion of a selection; none while no switcher runs.
    using Converter = std::function<std::optional<Conversion>(const std::string& selection)>;
    static void installConverter(Converter converter);

    std::vector<PanelItem> items(const PanelProviderContext& context) const override;
};

} // namespace lexora
