/*
 * Gives each draft session a loader that looks an item up by id in a store captured by reference,
 * so the store must outlive the session.
 */
#include "app/settings/ContentDrafts.h"

#include "app/stores/ActionsStore.h"
#include "app/stores/SnippetsStore.h"

namespace lexora {

DraftSession<AIAction> makeActionDrafts(const ActionsStore& store)
{
    return DraftSession<AIAction>([&store](const std::string& id) { return store.action(id); },
        [](const AIAction& draft, const AIAction& stored) {
            // With stored order 5 and draft order 2 the copy gets 5, so order alone never counts
            // as an edit.
            AIAction comparable = draft;
            comparable.sortOrder = stored.sortOrder;
            return comparable;
        });
}

DraftSession<Snippet> makeSnippetDrafts(const SnippetsStore& store)
{
    return DraftSession<Snippet>([&store](const std::string& id) -> std::optional<Snippet> {
        for (const Snippet& snippet : store.all.get())
            if (snippet.id == id)
                return snippet;
        return std::nullopt;
    });
}

} // namespace lexora
