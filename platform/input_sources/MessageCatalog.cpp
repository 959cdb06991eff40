/*
 * Loads a compiled gettext catalogue into a map from original text to translation and answers
 * lookups from that map. load() builds the path and read() parses the file: the magic number gives
 * the byte order, then two parallel tables are walked, entry i of one translating entry i of the
 * other. A file that is missing or malformed gives an empty catalogue.
 */
#include "platform/input_sources/MessageCatalog.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kSwappedMagic = 0xde120495;

// Reverses the four bytes: 0xde120495 becomes 0x950412de.
uint32_t swapped(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24);
}

} // namespace

MessageCatalog MessageCatalog::load(
    std::string_view domain, std::string_view language, const std::filesystem::path& root)
{
    return read(root / std::string(language) / "LC_MESSAGES" / (std::string(domain) + ".mo"));
}

MessageCatalog MessageCatalog::read(const std::filesystem::path& file)
{
    MessageCatalog catalog;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Assembles four bytes with the lowest first, whatever the host's order: de 12 04 95 gives
    // 0x950412de. Past the end of the file it gives nullopt.
    auto word = [&](size_t offset, bool swap) -> std::optional<uint32_t> {
        if (offset + 4 > bytes.size())
            return std::nullopt;
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
        return swap ? swapped(value) : value;
    };
    auto magic = word(0, false);
    if (!magic || (*magic != kMagic && *magic != kSwappedMagic))
        return catalog;
    const bool swap = *magic == kSwappedMagic;
    auto count = word(8, swap);
    auto originals = word(12, swap);
    auto translations = word(16, swap);
    if (!count || !originals || !translations)
        return catalog;
    // Each table entry is a length and an offset; the strings are not trusted to fit.
    auto text = [&](uint32_t table, uint32_t index) -> std::optional<std::string> {
        // An entry takes eight bytes: entry 3 of a table at 28 has its length at 52 and its offset
        // at 56.
        auto length = word(size_t(table) + 8 * size_t(index), swap);
        auto offset = word(size_t(table) + 8 * size_t(index) + 4, swap);
        if (!length || !offset || size_t(*offset) + *length > bytes.size())
            return std::nullopt;
        return bytes.substr(*offset, *length);
    };
    for (uint32_t i = 0; i < *count; ++i) {
        auto original = text(*originals, i);
        auto translation = text(*translations, i);
        // One entry out of bounds discards the whole catalogue, including the texts already read.
        if (!original || !translation)
            return MessageCatalog{};
        // The header (empty original) and plural forms (a second text after a NUL) are not
        // looked up as one text.
        if (original->empty() || original->find('\0') != std::string::npos || translation->empty())
            continue;
        // emplace keeps the first translation when an original occurs twice.
        catalog.translations_.emplace(std::move(*original), std::move(*translation));
    }
    return catalog;
}

std::optional<std::string> MessageCatalog::translate(std::string_view text) const
{
    auto it = translations_.find(std::string(text));
    if (it == translations_.end())
        return std::nullopt;
    return it->second;
}

} // namespace platform
