#pragma once

#include "base/Observable.h"
#include "core/snippets/Snippet.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

class Storage;

// The live snippets ordered by keyword, mirrored from the database; like `ActionsStore`, every
// write re-reads the list. Main thread.
class SnippetsStore {
public:
    explicit SnippetsStore(Storage& storage);

    base::Observable<std::vector<Snippet>> all;
    // Tells every listener after each save or delete (the snippet matcher reloads).
    [[nodiscard]] base::Subscription subscribe(std::function<void()> onChange);
    // After a snippet was deleted (its panel entries go too).
    std::function<void(const std::string& id)> onDeleted;

    void reload();
    // Whether the snippet was stored.
    bool save(const Snippet& snippet);
    // Soft-deletes; the listeners are told always, `onDeleted` only when the deletion was stored.
    void remove(const std::string& id);
    // Whether another snippet (any, without `except`) has this keyword, both trimmed of spaces
    // and tabs at the ends; case matters, disabled snippets count.
    bool isKeywordTaken(std::string_view keyword, const std::optional<std::string>& except) const;

private:
    Storage& storage_;
    base::Signal<> changed_;
};

} // namespace lexora
