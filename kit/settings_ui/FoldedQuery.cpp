#include "kit/settings_ui/FoldedQuery.h"

#include "base/Text.h"

namespace orvane {
namespace {

// Folds `text` when every character is ASCII or of the Russian alphabet: lower case, "ё" as "е"
// and "й" as "и" (their accents fall away). False for anything else.
bool fastFold(std::string_view text, std::u16string& out)
{
    // Written by index into room for the longest result: this runs for every entry at every keystroke.
    out.resize(text.size());
    size_t length = 0;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out[length++] = char16_t(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
            ++i;
            continue;
        }
        if ((byte & 0xE0) != 0xC0 || i + 1 >= text.size())
            return false;
        auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80)
            return false;
        char32_t c = char32_t(((byte & 0x1F) << 6) | (next & 0x3F));
        i += 2;
        if (c >= 0x410 && c <= 0x42F)
            c += 0x20;
        if (c == 0x401 || c == 0x451)
            c = 0x435;
        if (c == 0x439)
            c = 0x438;
        if (c < 0x430 || c > 0x44F)
            return false;
        out[length++] = char16_t(c);
    }
    out.resize(length);
    return true;
}

} // namespace

FoldedQuery::FoldedQuery(std::string_view query)
    : query_(query)
{
    fast_ = fastFold(query_, folded_) && !folded_.empty();
}

bool FoldedQuery::foundIn(std::string_view text) const
{
    if (query_.empty())
        return false;
    if (fast_) {
        thread_local std::u16string haystack;
        if (fastFold(text, haystack))
            return haystack.find(folded_) != std::u16string::npos;
    }
    return base::localizedStandardContains(text, query_);
}

} // namespace orvane
