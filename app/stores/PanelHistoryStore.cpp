/*
 * Both lists share one path: a public operation picks a `Change`, `change` applies it to the list
 * in memory, and `save` writes the whole list as keys. When the stored row could not be read,
 * changes are also queued, and the next successful read replays them on the stored list before it
 * is overwritten.
 */
#include "app/stores/PanelHistoryStore.h"

#include "app/stores/SettingKeys.h"
#include "app/stores/Storage.h"

#include <algorithm>

namespace lexora {

namespace {

std::vector<PanelItemID> idsOf(const std::vector<std::string>& keys)
{
    // Every key gives some id: none is dropped, none merged, no limit applied.
    std::vector<PanelItemID> ids;
    ids.reserve(keys.size());
    for (const std::string& key : keys)
        ids.emplace_back(key);
    return ids;
}

std::vector<std::string> keysOf(const std::vector<PanelItemID>& ids)
{
    std::vector<std::string> keys;
    keys.reserve(ids.size());
    for (const PanelItemID& id : ids)
        keys.push_back(id.key());
    return keys;
}

bool holds(const std::vector<PanelItemID>& ids, const PanelItemID& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// Each `List` refers to a public observable and to a setting key, so the shared code below works
// on either list without knowing which one it has.
PanelHistoryStore::PanelHistoryStore(Storage& storage)
    : storage_(storage)
    , pinned_{SettingKeys::pinnedItems(), pinned, false, {}}
    , recent_{SettingKeys::recentItems(), recent, false, {}}
{
    load(pinned_);
    load(recent_);
}

void PanelHistoryStore::load(List& list)
{
    auto reading = storage_.read(list.key);
    list.unread = reading.failed;
    list.ids.set(idsOf(reading.value));
}

// Used on the list in memory and again on the stored one, so a change must make sense on a list it
// was not chosen for: pinning an id already there, or unpinning an absent one, does nothing.
void PanelHistoryStore::apply(std::vector<PanelItemID>& ids, Change change, const PanelItemID& id)
{
    switch (change) {
    case Change::pin:
        if (!holds(ids, id))
            ids.push_back(id);
        break;
    case Change::unpin:
        if (auto found = std::find(ids.begin(), ids.end(), id); found != ids.end())
            ids.erase(found);
        break;
    case Change::use:
        std::erase(ids, id);
        ids.insert(ids.begin(), id);
        // Checked after the insertion: using a new id with 24 listed makes 25, and the oldest is
        // dropped.
        if (ids.size() > kRecentLimit)
            ids.erase(ids.begin() + kRecentLimit, ids.end());
        break;
    case Change::remove:
        std::erase(ids, id);
        break;
    }
}

void PanelHistoryStore::change(List& list, Change change, const PanelItemID& id)
{
    auto ids = list.ids.get();
    apply(ids, change, id);
    list.ids.set(std::move(ids));
    // Queued before `save`, whose replay then includes this change.
    if (list.unread)
        list.pending.emplace_back(change, id);
    save(list);
}

void PanelHistoryStore::save(List& list)
{
    if (list.unread) {
        auto reading = storage_.read(list.key);
        if (reading.failed)
            return; // the change stays in memory; the stored row is left as it is
        auto ids = idsOf(reading.value);
        // Replayed in the order they were made: with A, B stored, pinning C and then unpinning A
        // leaves B, C.
        for (const auto& [change, id] : list.pending)
            apply(ids, change, id);
        list.pending.clear();
        list.unread = false;
        list.ids.set(std::move(ids));
    }
    storage_.saveSetting(list.key, keysOf(list.ids.get()));
}

void PanelHistoryStore::togglePin(const PanelItemID& id)
{
    if (!id.isPinnable())
        return;
    // The direction is settled here, from the list in memory. A replay therefore pins or unpins as
    // chosen, and does not flip whatever the stored row holds.
    change(pinned_, holds(pinned.get(), id) ? Change::unpin : Change::pin, id);
}

void PanelHistoryStore::recordUse(const PanelItemID& id)
{
    if (!id.isRememberable())
        return;
    change(recent_, Change::use, id);
}

void PanelHistoryStore::removeRecent(const PanelItemID& id) { change(recent_, Change::remove, id); }

void PanelHistoryStore::forget(const PanelItemID& id)
{
    // A list that could not be read may hold the id in its stored row.
    for (List* list : {&pinned_, &recent_})
        if (holds(list->ids.get(), id) || list->unread)
            change(*list, Change::remove, id);
}

} // namespace lexora
