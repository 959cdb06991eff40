/*
 * Turns the enabled AI actions into panel rows, in the order the app model holds them. An action
 * whose prompt lacks its text still gets a row, marked with the reason it cannot run.
 */
#include "app/panel/AIActionsProvider.h"

#include "app/runtime/AppModel.h"
#include "base/Text.h"
#include "core/actions/PromptTemplate.h"

namespace lexora {

std::vector<PanelItem> AIActionsProvider::items(const PanelProviderContext& context) const
{
    std::vector<PanelItem> rows;
    for (const AIAction& action : context.app.actions.all.get()) {
        if (!action.isEnabled)
            continue;
        bool satisfied = PromptTemplate::isSatisfied(action.prompt, context.templateContext);
        // Asked only once the prompt is satisfied, so a row carries either the clipboard subtitle
        // or the missing-text reason, never both.
        bool fromClipboard
            = satisfied && PromptTemplate::usesClipboard(action.prompt, context.templateContext);
        PanelItem row{PanelItemID::aiAction(action.id), PanelItem::Section::ai, action.title, std::nullopt,
            action.icon, PanelItem::Kind::ai(action), std::nullopt};
        // Cut by graphemes, so the 50-unit limit cannot split an accented letter or a compound
        // emoji.
        if (fromClipboard)
            row.subtitle
                = "Из буфера обмена: " + std::string(base::graphemePrefix(context.capture.clipboard, 50));
        if (!satisfied)
            row.unavailable = missingText(PromptTemplate::requirement(action.prompt));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string AIActionsProvider::missingText(PromptTemplate::Requirement requirement)
{
    switch (requirement) {
    case PromptTemplate::Requirement::selection:
        return "Нужен выделенный текст";
    case PromptTemplate::Requirement::clipboard:
        return "Нужен текст в буфере обмена";
    case PromptTemplate::Requirement::selectionOrClipboard:
        // Leaves the switch for the shared return below.
        break;
    }
    return "Нужен выделенный текст или текст в буфере";
}

} // namespace lexora
