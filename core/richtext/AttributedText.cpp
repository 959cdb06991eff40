/*
 * Keeps the text and its runs in step, each append lengthening both by the same number of UTF-16
 * units, and finds attributes by adding up run lengths.
 */
#include "core/richtext/AttributedText.h"

#include "base/Text.h"

namespace lexora {

void AttributedText::append(std::string_view utf8, const Attributes& attributes)
{
    append(std::u16string_view(base::toUtf16(utf8)), attributes);
}

void AttributedText::append(std::u16string_view utf16, const Attributes& attributes)
{
    if (utf16.empty())
        return;
    text.append(utf16);
    // "ab" and then "c" with equal attributes leave one run of length 3, not two.
    if (!runs.empty() && runs.back().attributes == attributes)
        runs.back().length += utf16.size();
    else
        runs.push_back({utf16.size(), attributes});
}

const AttributedText::Attributes& AttributedText::attributesAt(size_t position) const
{
    // Static, because a reference to it outlives the call.
    static const Attributes none;
    size_t end = 0;
    for (const Run& run : runs) {
        // `end` is exclusive: with runs of 2 and 3 units, position 2 fails 2 < 2 and belongs to
        // the second.
        end += run.length;
        if (position < end)
            return run.attributes;
    }
    return none;
}

FontTraits fontTraitsFromName(std::string_view name)
{
    std::string lower = base::lowercased(name);
    auto has = [&](std::initializer_list<const char*> parts) {
        for (const char* part : parts)
            if (lower.find(part) != std::string::npos)
                return true;
        return false;
    };
    return {has({"bold", "semibold", "heavy", "black"}), has({"italic", "oblique"}),
        has({"mono", "menlo", "courier", "consolas"})};
}

} // namespace lexora
