/*
 * Keeps pins and use counts in memory and writes changes through `Storage`. Counts are filed under
 * the emoji's key, while pins keep the form they were pinned in, so a pin is looked up by
 * comparing keys. If the stored counts could not be read at construction, new uses gather in
 * memory until a later write can read the row and add them to it.
 */
#include "app/stores/EmojiStore.h"

#include "app/stores/SettingKeys.h"
#include "app/stores/Storage.h"
#include "base/Text.h"
#include "core/emoji/Emoji.h"

#include <algorithm>

namespace lexora {

namespace {
// Adds up entries whose keys now coincide: two stored forms with counts 2 and 3 under one key
// become 5.
std::map<std::string, int64_t> rekeyed(const std::map<std::string, int64_t>& stored)
{
    std::map<std::string, int64_t> counts;
    for (const auto& [emoji, count] : stored)
        counts[Emoji::key(emoji)] += count;
    return counts;
}
} // namespace

EmojiStore::EmojiStore(Storage& storage)
    : storage_(storage)
{
    auto reading = storage_.read(SettingKeys::emojiUsage());
    usageUnread_ = reading.failed;
    usage.set(rekeyed(reading.value));
    try {
        pinned.set(storage_.db().pinnedEmoji());
    } catch (const std::exception& error) {
        storage_.fail("прочитать эмодзи", error);
    }
}

void EmojiStore::writeUsage()
{
    if (usageUnread_) {
        // Merge what is stored before writing the whole map over it.
        auto reading = storage_.read(SettingKeys::emojiUsage());
        if (reading.failed)
            return;
        auto merged = rekeyed(reading.value);
        for (const auto& [key, count] : usage.get())
            merged[key] += count;
        // Cleared once the merge is done, because a second merge would count twice: 5 stored and 2
        // in memory make 7, and adding the stored row again would inflate that.
        usageUnread_ = false;
        usage.set(std::move(merged));
    }
    storage_.saveSetting(SettingKeys::emojiUsage(), usage.get());
}

void EmojiStore::recordUse(std::string_view emoji)
{
    auto counts = usage.get();
    ++counts[Emoji::key(emoji)];
    usage.set(std::move(counts));
    writeUsage();
}

void EmojiStore::resetUsage()
{
    usageUnread_ = false; // the user asked to forget the stored counts too
    usage.set({});
    writeUsage();
}

std::optional<std::string> EmojiStore::stored(std::string_view emoji) const
{
    std::string key = Emoji::key(emoji);
    for (const std::string& pin : pinned.get())
        if (base::canonicallyEqual(Emoji::key(pin), key))
            return pin;
    return std::nullopt;
}

void EmojiStore::togglePin(std::string_view emoji)
{
    // The database gets the form already pinned, if there is one, so another form of the same
    // emoji unpins it instead of adding a second pin.
    std::string target = stored(emoji).value_or(std::string(emoji));
    try {
        storage_.db().togglePin(target);
        pinned.set(storage_.db().pinnedEmoji());
    } catch (const std::exception& error) {
        storage_.fail("закрепить эмодзи", error);
    }
}

void EmojiStore::place(std::string_view emoji, int64_t index)
{
    auto pinnedForm = stored(emoji);
    bool wasPinned = pinnedForm.has_value();
    std::string value = pinnedForm.value_or(std::string(emoji));

    std::vector<std::string> order;
    for (const std::string& pin : pinned.get())
        if (!base::canonicallyEqual(pin, value))
            order.push_back(pin);
    // The index counts in the list without the emoji itself: in A, B, C, placing A at 1 gives B,
    // A, C. An index of 9 is cut to 2, the end, and a negative one to 0.
    int64_t at = std::clamp<int64_t>(index, 0, int64_t(order.size()));
    order.insert(order.begin() + at, value);

    try {
        // Pinning and ordering in one transaction: a failure leaves both as they were.
        storage_.db().placePinned(value, !wasPinned, order);
        pinned.set(std::move(order));
    } catch (const std::exception& error) {
        storage_.fail(wasPinned ? "изменить порядок эмодзи" : "закрепить эмодзи", error);
    }
}

} // namespace lexora
