/*
 * Keeps one index space over two lists, the pinned row first and the grid after it, so that
 * moving, inserting and pinning all work from a single selection. A change of the query sets the
 * selection to 0 and refills the grid, either from the catalog's search or from the usage order
 * less the pins. Pins are read from the store when needed, so the methods here that change them
 * call refreshResults() afterwards. A model built without a catalog has to be reset() before use,
 * because until then both lists are empty.
 */
#include "app/panel/EmojiPickerModel.h"

#include "app/stores/EmojiStore.h"
#include "core/emoji/EmojiCatalog.h"

#include <algorithm>
#include <set>

namespace lexora {

EmojiPickerModel::EmojiPickerModel(EmojiStore& store)
    : EmojiPickerModel(store, nullptr)
{
}

EmojiPickerModel::EmojiPickerModel(EmojiStore& store, const EmojiCatalog& catalog)
    : EmojiPickerModel(store, &catalog)
{
}

EmojiPickerModel::EmojiPickerModel(EmojiStore& store, const EmojiCatalog* catalog)
    : store_(store)
    , catalog_(catalog)
{
    // Subscribed first, so that the selection and results are new when the views hear of the query.
    queryRule_ = query.subscribe([this](const std::string&) {
        selection.set(0);
        refreshResults();
    });
}

std::vector<Emoji> EmojiPickerModel::pinned() const
{
    if (!query->empty() || !catalog_)
        return {};
    std::vector<Emoji> row;
    for (const std::string& pin : store_.pinned.get())
        row.push_back(catalog_->emoji(pin).value_or(Emoji{pin, -1, "", "", {}}));
    return row;
}

void EmojiPickerModel::refreshResults()
{
    if (!catalog_)
        return;
    if (!query->empty()) {
        // As typed, untrimmed.
        results.set(catalog_->search(query.get(), kSearchLimit));
        return;
    }
    // The pinned emoji show only in the pinned row.
    std::set<std::string> pinnedKeys;
    for (const std::string& pin : store_.pinned.get())
        pinnedKeys.insert(Emoji::key(pin));
    std::vector<const Emoji*> grid;
    grid.reserve(byUsage_.size());
    for (const Emoji* emoji : byUsage_)
        if (!pinnedKeys.contains(Emoji::key(emoji->e)))
            grid.push_back(emoji);
    results.set(std::move(grid));
}

std::optional<Emoji> EmojiPickerModel::entry(int64_t index) const
{
    if (index < 0)
        return std::nullopt;
    // With 3 pins, index 2 is the last pin and index 5 is grid entry 2.
    auto row = pinned();
    auto at = static_cast<size_t>(index);
    if (at < row.size())
        return row[at];
    at -= row.size();
    if (at < results->size())
        return *results.get()[at];
    return std::nullopt;
}

void EmojiPickerModel::reset()
{
    drag.set(std::nullopt);
    if (!catalog_)
        catalog_ = &EmojiCatalog::shared();
    // Set before the query, whose subscriber builds the grid from this order.
    byUsage_ = EmojiCatalog::byUsage(catalog_->all(), store_.usage.get());
    query.set("");
    refreshResults();
    selection.set(0);
}

void EmojiPickerModel::moveSelection(int64_t delta)
{
    auto total = static_cast<int64_t>(count());
    if (total == 0)
        return;
    // With 20 entries, +9 from 15 gives 24 and stops at 19, and -9 from 4 gives -5 and stops at 0.
    int64_t target = selection.get() + delta;
    selection.set(target < 1 ? 0 : std::min(total - 1, target));
}

void EmojiPickerModel::insertEntry(int64_t index)
{
    auto chosen = entry(index);
    if (!chosen)
        return;
    // Counted before it goes out: the insertion closes the panel.
    store_.recordUse(chosen->e);
    insert(chosen->e);
}

void EmojiPickerModel::insertSelected() { insertEntry(selection.get()); }

void EmojiPickerModel::insertNumber(int number) { insertEntry(number == 0 ? 9 : int64_t(number) - 1); }

void EmojiPickerModel::togglePinSelected()
{
    if (auto chosen = entry(selection.get()))
        togglePin(chosen->e);
}

void EmojiPickerModel::togglePin(const std::string& emoji)
{
    store_.togglePin(emoji);
    refreshResults();
    // The selection follows the emoji into or out of the pinned row.
    std::string key = Emoji::key(emoji);
    // Read after the toggle and counted in the order entry() uses, so a match in the grid has the
    // row's length added. During a search the row is empty and the index counts results alone. If
    // neither list holds the emoji, the selection stays.
    const std::vector<Emoji> row = pinned();
    int64_t index = 0;
    for (const Emoji& candidate : row) {
        if (Emoji::key(candidate.e) == key) {
            selection.set(index);
            return;
        }
        ++index;
    }
    for (const Emoji* candidate : results.get()) {
        if (Emoji::key(candidate->e) == key) {
            selection.set(index);
            return;
        }
        ++index;
    }
}

void EmojiPickerModel::endDrag()
{
    if (!drag.get())
        return;
    // Copied out first, because clearing the observable destroys the value it holds.
    Drag ended = *drag.get();
    drag.set(std::nullopt);
    if (ended.target) {
        if (ended.target->kind() == DropTarget::Case::unpin) {
            // An emoji that is not pinned is left alone.
            if (auto pin = store_.stored(ended.emoji))
                store_.togglePin(*pin);
        } else {
            store_.place(ended.emoji, ended.target->index());
        }
    }
    refreshResults();
}

} // namespace lexora
