// The panel's whole-character search, against a walk over the text's characters.

#include "core/panel/SearchText.h"
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto parts = fuzz::parts(fuzz::bytes(data, size), 2);
    // Both sides are folded before the boundaries are taken, because folding can change the length
    // of a character and so move the offsets.
    std::string text = lexora::SearchText::folded(fuzz::desktopText(parts[0]));
    std::string part = lexora::SearchText::folded(fuzz::desktopText(parts[1]));
    // Holds the start of the text and the end of each character. An "e" with a combining accent,
    // followed by a plain "e", gives 0, 3 and 4.
    std::set<size_t> boundaries{0};
    size_t end = 0;
    for (std::string_view character : base::graphemes(text))
        boundaries.insert(end += character.size());
    // An empty part counts as found in any text, and the search loop is then not entered.
    bool expected = part.empty();
    // Moving on by one byte also tries overlapping places. In the example above "e" is found at 0,
    // but ends at 1 inside a character; the one at 3 ends at 4 and counts.
    for (size_t at = text.find(part); !expected && at != std::string::npos; at = text.find(part, at + 1))
        expected = boundaries.count(at) && boundaries.count(at + part.size());
    fuzz::check(lexora::SearchText::contains(text, part) == expected, "a match across a character's parts");
    return 0;
}
