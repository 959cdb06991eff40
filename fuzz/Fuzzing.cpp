/*
 * Ends the process when a property is broken, and cuts one fuzz input into the several values a
 * harness needs. The pieces are views into the caller's bytes, which must outlive them; the
 * repaired text is a string of its own. Input that runs out gives empty views and zero bytes
 * instead of an error, so a harness can ask for more than there is.
 */
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void check(bool holds, std::string_view what)
{
    if (holds)
        return;
    // A view need not end in a zero byte, so its length is passed along as the precision, which
    // printf takes as an int.
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

std::vector<std::string_view> parts(std::string_view input, size_t count)
{
    std::vector<std::string_view> out;
    // Adding 1 on the left avoids `count - 1`, which would wrap for a count of 0. With a count of
    // 3, "a\0b\0c\0d" gives "a", "b" and "c\0d": the last part keeps its zero bytes.
    while (out.size() + 1 < count) {
        size_t zero = input.find('\0');
        if (zero == std::string_view::npos)
            break;
        out.push_back(input.substr(0, zero));
        input.remove_prefix(zero + 1);
    }
    out.push_back(input);
    out.resize(count);
    return out;
}

std::string desktopText(std::string_view input) { return base::repairUtf8(input); }

size_t occurrences(std::string_view text, std::string_view needle)
{
    size_t count = 0;
    // The needle must not be empty, or the search would stay at one position. Going on behind each
    // match makes "aa" count once in "aaa".
    for (size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

uint8_t Reader::byte()
{
    if (rest_.empty())
        return 0;
    uint8_t value = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return value;
}

std::string_view Reader::take(size_t max)
{
    // substr shortens the piece to what is left, so the prefix removed next is never longer than
    // the view.
    std::string_view piece = rest_.substr(0, max);
    rest_.remove_prefix(piece.size());
    return piece;
}

} // namespace fuzz
