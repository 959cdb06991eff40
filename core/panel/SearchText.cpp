#include "core/panel/SearchText.h"

#include "base/Text.h"
#include "base/TextScan.h"

namespace lexora::SearchText {

std::string folded(std::string_view text) { return base::nfc(base::lowercased(text)); }

bool isCharacterBoundary(std::string_view text, size_t offset)
{
    if (offset == 0 || offset >= text.size())
        return true;
    size_t before = offset - 1;
    while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xC0) == 0x80)
        --before;
    size_t at = before;
    char32_t previous = base::decodeUtf8(text, at);
    at = offset;
    char32_t next = base::decodeUtf8(text, at);
    if (base::isSimpleScalar(previous) && base::isSimpleScalar(next))
        return true;
    size_t end = 0;
    for (std::string_view character : base::graphemes(text)) {
        end += character.size();
        if (end >= offset)
            return end == offset;
    }
    return true;
}

bool hasAt(std::string_view text, std::string_view part, size_t offset)
{
    return offset + part.size() <= text.size() && text.compare(offset, part.size(), part) == 0
        && isCharacterBoundary(text, offset) && isCharacterBoundary(text, offset + part.size());
}

bool startsWith(std::string_view text, std::string_view part) { return hasAt(text, part, 0); }

bool contains(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        if (hasAt(text, part, at))
            return true;
    return false;
}

} // namespace lexora::SearchText
