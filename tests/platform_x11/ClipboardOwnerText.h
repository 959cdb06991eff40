#pragma once

#include <cstddef>
#include <string>

namespace test {

// The text the test clipboard owner serves: whole lines of Russian and English, at least `bytes`
// long, so that its UTF-8 survives every conversion byte for byte.
inline std::string clipboardOwnerText(size_t bytes)
{
    std::string text;
    text.reserve(bytes + 128);
    for (size_t line = 0; text.size() < bytes; ++line)
        text += "Строка " + std::to_string(line) + ": съешь же ещё этих мягких французских булок, the quick fox\n";
    return text;
}

} // namespace test
