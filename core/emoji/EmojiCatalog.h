#pragma once

#include "core/emoji/Emoji.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lexora {

// The emoji of one group, in catalog order; the records belong to the catalog's `all`.
struct EmojiGroup {
    int id = 0;
    std::string title;
    std::vector<const Emoji*> emoji;
};

// Every emoji the picker offers, read once from the core resource "emoji.json" and never changed
// afterwards, so any thread may read it.
class EmojiCatalog {
public:
    // Loads the core resource; a missing, unreadable or malformed one gives an empty catalog.
    EmojiCatalog();
    explicit EmojiCatalog(std::vector<Emoji> records);
    EmojiCatalog(const EmojiCatalog&) = delete;
    EmojiCatalog& operator=(const EmojiCatalog&) = delete;
    EmojiCatalog(EmojiCatalog&&) = default;
    EmojiCatalog& operator=(EmojiCatalog&&) = default;

    // The one catalog of the process, built on first use (exactly once, whichever thread asks
    // first) and kept until the process ends.
    static const EmojiCatalog& shared();
    // Builds the shared catalog now, on the calling thread: the launch runs it off the main
    // thread, so that the first opening of the picker finds it loaded.
    static void warmUp();
    static bool isSharedLoaded();

    // A JSON array of records with the members "e", "g", "ru", "en" and "t", each required
    // and of its type (others are ignored); any fault anywhere gives no records at all.
    static std::vector<Emoji> decode(std::string_view json);
    // "Смайлики и эмоции" … "Флаги"; "Другое" for any other id.
    static std::string_view groupTitle(int id);

    const std::vector<Emoji>& all() const { return all_; }
    // One per group id that occurs, by ascending id.
    const std::vector<EmojiGroup>& groups() const { return groups_; }

    // The records matching every word of the query at the start of a name word or keyword;
    // those whose Russian or English name begins with the first word come first. At most
    // `limit`, except that a query without words gives the whole catalog. The records stay the
    // catalog's.
    std::vector<const Emoji*> search(std::string_view query, size_t limit) const;
    // The used records first, most used first (ties keep their order), then the rest in order.
    // `counts` is keyed by `Emoji::key`; the records stay those of `emoji`.
    static std::vector<const Emoji*> byUsage(
        const std::vector<Emoji>& emoji, const std::map<std::string, int64_t>& counts);
    // The record whose key equals the key of `text` (the first such one).
    std::optional<Emoji> emoji(std::string_view text) const;

private:
    // Names and keywords lower-cased once, so that a search folds only the query.
    struct IndexEntry {
        std::string haystack; // ru, en and every keyword, folded, joined by single spaces
        uint32_t ruLength = 0;
        uint32_t enOffset = 0;
        uint32_t enLength = 0;
    };

    std::vector<Emoji> all_;
    std::vector<EmojiGroup> groups_;
    std::vector<IndexEntry> searchIndex_;
    std::unordered_map<std::string, size_t> byKey_;
};

} // namespace lexora
