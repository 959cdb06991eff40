#pragma once

#include "core/actions/TemplateContext.h"
#include "core/context/CapturedContext.h"
#include "core/detect/TextAnalysis.h"
#include "core/panel/PanelItem.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lexora {

class AppModel;

// Everything a provider may look at for one opening of the panel.
// The selection converted to the other keyboard layout, as the running switcher offers it.
struct LayoutConversion {
    std::string text;
    bool confident = false;
};
// None while no switcher runs, or when it has no conversion.
using SelectionConverter = std::function<std::optional<LayoutConversion>(const std::string& selection)>;

struct PanelProviderContext {
    const CapturedContext& capture;
    TextAnalysis analysis; // of the selection only
    TemplateContext templateContext;
    AppModel& app;
    SelectionConverter convertLayout = {};
};

// A source of panel rows for one kind of offer. Stateless; main thread (it reads the stores).
class PanelItemProvider {
public:
    virtual ~PanelItemProvider() = default;
    virtual std::vector<PanelItem> items(const PanelProviderContext& context) const = 0;
};

} // namespace lexora
