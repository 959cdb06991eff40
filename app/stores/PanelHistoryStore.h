#pragma once

#include "base/Observable.h"
#include "core/panel/PanelItemID.h"

#include <optional>
#include <string>
#include <vector>

namespace lexora {

class Storage;
template <class T> struct SettingKey;

// What the user does with the panel across launches: the pinned rows ("panel.pinned", in pin
// order) and the recently used ones ("panel.recent", newest first, at most 24 once written);
// and, for this run only, the last AI answer. Main thread.
class PanelHistoryStore {
public:
    struct LastResult {
        std::string title; // of the action that answered
        std::string text; // trimmed
        bool isMarkdown = false;
        bool operator==(const LastResult&) const = default;
    };

    static constexpr size_t kRecentLimit = 24;

    explicit PanelHistoryStore(Storage& storage);

    // Assigning these stays in memory; the operations below write.
    base::Observable<std::vector<PanelItemID>> pinned;
    base::Observable<std::vector<PanelItemID>> recent;
    base::Observable<std::optional<LastResult>> lastResult;

    // Pins or unpins; ids that cannot be pinned are ignored.
    void togglePin(const PanelItemID& id);
    // Moves the id to the front of the recent list; ids that are not remembered are ignored.
    void recordUse(const PanelItemID& id);
    // Writes the list even when the id was not in it.
    void removeRecent(const PanelItemID& id);
    // Drops the id from both lists, writing each list that held it.
    void forget(const PanelItemID& id);

private:
    // One change as the user meant it, so that it can be made again on the stored list.
    enum class Change { pin, unpin, use, remove };

    struct List {
        const SettingKey<std::vector<std::string>>& key;
        base::Observable<std::vector<PanelItemID>>& ids;
        // The stored row could not be read: it is read again, and these changes made on it,
        // before anything is written over it.
        bool unread = false;
        std::vector<std::pair<Change, PanelItemID>> pending;
    };

    static void apply(std::vector<PanelItemID>& ids, Change change, const PanelItemID& id);
    void change(List& list, Change change, const PanelItemID& id);
    void save(List& list);
    void load(List& list);

    Storage& storage_;
    List pinned_;
    List recent_;
};

} // namespace lexora
