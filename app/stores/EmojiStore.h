#pragma once

#include "base/Observable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

class Storage;

// The pinned emoji (mirrored from the database) and the use count of each emoji key (the
// setting "emoji.usage"). Main thread.
class EmojiStore {
public:
    explicit EmojiStore(Storage& storage);

    // Each pin in the exact form it was pinned, in pin order. Assigning stays in memory.
    base::Observable<std::vector<std::string>> pinned;
    // Use counts by emoji key. Assigning stays in memory.
    base::Observable<std::map<std::string, int64_t>> usage;

    void recordUse(std::string_view emoji);
    void resetUsage();
    // Unpins the pinned form of the emoji, or pins the emoji at the end.
    void togglePin(std::string_view emoji);
    // Puts the emoji at `index` of the pinned list (clamped), pinning it first when needed.
    void place(std::string_view emoji, int64_t index);
    // The pinned form of the emoji (matched by key), or nullopt.
    std::optional<std::string> stored(std::string_view emoji) const;

private:
    void writeUsage();

    Storage& storage_;
    // The stored counts could not be read: they are not written over until they can be merged.
    bool usageUnread_ = false;
};

} // namespace lexora
