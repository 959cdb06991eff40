/*
 * Trims spaces and tabs from both ends of a text, stopping at line breaks, and returns a view into
 * the caller's bytes.
 */
#include "base/TextTrim.h"

#include "base/Text.h"

namespace base {

bool isLineBreak(char32_t codePoint)
{
    return (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85 || codePoint == 0x2028 ||
           codePoint == 0x2029;
}

bool isSpaceOrTab(std::string_view character)
{
    // CR LF is judged by its CR, so it counts as a break.
    return !character.empty() && isWhitespace(character) && !isLineBreak(firstCodePoint(character));
}

std::string_view trimmedSpaces(std::string_view text)
{
    auto characters = graphemes(text);
    size_t first = 0;
    size_t last = characters.size();
    while (first < last && isSpaceOrTab(characters[first]))
        ++first;
    while (last > first && isSpaceOrTab(characters[last - 1]))
        --last;
    // Without this, a blank text would read characters[last - 1] with `last` possibly 0.
    if (first == last)
        return text.substr(0, 0);
    size_t begin = static_cast<size_t>(characters[first].data() - text.data());
    size_t end = static_cast<size_t>(characters[last - 1].data() - text.data()) + characters[last - 1].size();
    return text.substr(begin, end - begin);
}

} // namespace base
