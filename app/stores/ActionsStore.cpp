/*
 * Changes go to the database first, and the list is then read back instead of being edited in
 * place, so sort order comes from one source. Lookups and the order computations work from the
 * list in memory. Standard exceptions from the database stop here and are handed to `Storage`,
 * after which the list is read again.
 */
#include "app/stores/ActionsStore.h"

#include "app/stores/Storage.h"
#include "base/Json.h"

#include <algorithm>

namespace lexora {

ActionsStore::ActionsStore(Storage& storage)
    : storage_(storage)
{
    reload();
}

void ActionsStore::reload()
{
    try {
        // A failing read throws before `set` runs, so the list keeps what it held.
        all.set(storage_.db().actions());
    } catch (const std::exception& error) {
        storage_.fail("прочитать действия", error);
    }
}

std::optional<AIAction> ActionsStore::action(const std::string& id) const
{
    for (const AIAction& action : all.get())
        if (action.id == id)
            return action;
    return std::nullopt;
}

std::vector<AIAction> ActionsStore::enabled() const
{
    std::vector<AIAction> result;
    for (const AIAction& action : all.get())
        if (action.isEnabled)
            result.push_back(action);
    return result;
}

bool ActionsStore::save(const AIAction& action)
{
    bool stored = false;
    try {
        storage_.db().save(action);
        stored = true;
    } catch (const std::exception& error) {
        storage_.fail("сохранить действие", error);
    }
    // Runs after a failure too: values assigned to `all` in memory but not stored give way to the
    // database's.
    reload();
    return stored;
}

void ActionsStore::remove(const std::string& id)
{
    bool deleted = false;
    try {
        storage_.db().deleteAction(id);
        deleted = true;
    } catch (const std::exception& error) {
        storage_.fail("удалить действие", error);
    }
    reload();
    // The action is still there after a failure: its hotkeys and panel entries stay with it.
    if (deleted && onDeleted)
        onDeleted(id);
}

// Splits the ids around `destination`, which counts in the list as it was before the move. With A,
// B, C, D, positions 0 and 2 and destination 3, B goes to `before`, A and C to `moving`, D to
// `after`, giving B, A, C, D. Positions past the end match nothing.
std::vector<std::string> ActionsStore::moved(
    const std::vector<std::string>& ids, const std::set<size_t>& positions, size_t destination)
{
    std::vector<std::string> before, moving, after;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (positions.contains(i))
            moving.push_back(ids[i]);
        else if (i < destination)
            before.push_back(ids[i]);
        else
            after.push_back(ids[i]);
    }
    before.insert(before.end(), moving.begin(), moving.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

void ActionsStore::move(const std::set<size_t>& positions, size_t destination)
{
    std::vector<std::string> ids;
    for (const AIAction& action : all.get())
        ids.push_back(action.id);
    try {
        storage_.db().reorderActions(moved(ids, positions, destination));
    } catch (const std::exception& error) {
        storage_.fail("изменить порядок", error);
    }
    reload();
}

std::optional<AIAction> ActionsStore::duplicate(const std::string& id)
{
    const auto& list = all.get();
    auto source = std::find_if(list.begin(), list.end(), [&](const AIAction& a) { return a.id == id; });
    if (source == list.end())
        return std::nullopt;
    AIAction copy = *source;
    copy.id = base::newUUID();
    copy.title += " (копия)";
    std::vector<std::string> ids;
    // The new id goes right behind its source: duplicating A in A, B gives A, copy, B.
    for (const AIAction& action : list) {
        ids.push_back(action.id);
        if (action.id == id)
            ids.push_back(copy.id);
    }
    try {
        storage_.db().save(copy);
        // The copy was saved with the source's own fields, sort order included, so the reordering
        // is what gives it a place of its own.
        storage_.db().reorderActions(ids);
    } catch (const std::exception& error) {
        storage_.fail("скопировать действие", error);
    }
    reload();
    return copy;
}

} // namespace lexora
