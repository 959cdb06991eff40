/*
 * Copies the text byte by byte, leaving out each three-byte U+FE0F, so spellings with and without
 * that selector share one key.
 */
#include "core/emoji/Emoji.h"

namespace lexora {

std::string Emoji::key(std::string_view emoji)
{
    constexpr std::string_view kVariationSelector16 = "\xEF\xB8\x8F"; // U+FE0F in UTF-8
    std::string key;
    key.reserve(emoji.size());
    size_t at = 0;
    while (at < emoji.size()) {
        if (emoji.substr(at, kVariationSelector16.size()) == kVariationSelector16) {
            at += kVariationSelector16.size();
            continue;
        }
        key += emoji[at++];
    }
    return key;
}

} // namespace lexora
