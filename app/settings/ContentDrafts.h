#pragma once

#include "app/settings/DraftSession.h"
#include "core/actions/AIAction.h"
#include "core/snippets/Snippet.h"

namespace lexora {

class ActionsStore;
class SnippetsStore;

// The draft sessions of the actions and snippets pages, reading their stores' current lists.
// An action's draft ignores its sort order, so moving the open action never makes it dirty.
DraftSession<AIAction> makeActionDrafts(const ActionsStore& store);
DraftSession<Snippet> makeSnippetDrafts(const SnippetsStore& store);

} // namespace lexora
