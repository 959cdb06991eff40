#pragma once

#include "base/Observable.h"
#include "core/actions/AIAction.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lexora {

class Storage;

// The live AI actions in display order, mirrored from the database. Every write re-reads the
// list, so it shows what the database holds; failures go through `Storage::fail`. Main thread.
class ActionsStore {
public:
    explicit ActionsStore(Storage& storage);

    // Every live action, enabled or not, by ascending sort order. Assigning stays in memory.
    base::Observable<std::vector<AIAction>> all;
    // Called with the id after an action was deleted (its hotkeys and panel entries go too).
    std::function<void(const std::string& id)> onDeleted;

    void reload();
    std::optional<AIAction> action(const std::string& id) const;
    std::vector<AIAction> enabled() const;

    // Inserts or updates the action as passed, sort order included. Whether it was stored.
    bool save(const AIAction& action);
    // Soft-deletes the action; `onDeleted` follows only when the deletion was stored.
    void remove(const std::string& id);
    // Moves the actions at `positions`, keeping their order, before the one at `destination`
    // (the count means the end), and stores the new order.
    void move(const std::set<size_t>& positions, size_t destination);
    // A copy right after the source, titled "… (копия)"; nullopt when the id is not listed.
    std::optional<AIAction> duplicate(const std::string& id);

    // The order `move` gives: used by the store and by views that preview a drop.
    static std::vector<std::string> moved(
        const std::vector<std::string>& ids, const std::set<size_t>& positions, size_t destination);

private:
    Storage& storage_;
};

} // namespace lexora
