#pragma once

#include "app/panel/PanelItemProvider.h"
#include "core/actions/PromptTemplate.h"

namespace lexora {

// One row per enabled AI action, with the reason it cannot run on this text.
class AIActionsProvider final : public PanelItemProvider {
public:
    std::vector<PanelItem> items(const PanelProviderContext& context) const override;
    // What an action lacks when its prompt's text is missing ("Нужен выделенный текст").
    static std::string missingText(PromptTemplate::Requirement requirement);
};

} // namespace lexora
