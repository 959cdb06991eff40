#include "kit/diagnostics/ReportText.h"

#include "base/Text.h"

namespace orvane {

std::string cutToCharacters(std::string_view text, size_t limit)
{
    // Bytes bound characters from above: a short text needs no segmentation.
    if (text.size() <= limit)
        return std::string(text);
    auto head = base::graphemePrefix(text, limit);
    if (head.size() == text.size())
        return std::string(text);
    std::string cut(head);
    cut += "…";
    return cut;
}

} // namespace orvane
