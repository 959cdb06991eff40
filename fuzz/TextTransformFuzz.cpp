// The panel's one-step transforms and the statistics line of a selection.

#include "core/transform/TextTransform.h"
#include "fuzz/Fuzzing.h"

#include "base/Strings.h"
#include "base/Text.h"

#include <algorithm>
#include <set>

namespace {

using lexora::TextTransform;

// Copies each piece into its own string, because callers pass the temporary result of apply and
// keep the lines after that text is gone.
std::vector<std::string> lines(std::string_view text)
{
    std::vector<std::string> out;
    for (auto line : base::split(text, "\n"))
        out.emplace_back(line);
    return out;
}

// Joining lines is not among them: a line of spaces only joins as two spaces in a row.
bool idempotent(TextTransform transform)
{
    // A transform has to be listed here to get the second-run check; a new one falls to the
    // default and is not held to it.
    switch (transform) {
    case TextTransform::uppercase:
    case TextTransform::lowercase:
    case TextTransform::collapseSpaces:
    case TextTransform::sortAscending:
    case TextTransform::uniqueLines:
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = fuzz::desktopText(fuzz::bytes(data, size));
    for (TextTransform transform : lexora::kAllTextTransforms) {
        std::string once = lexora::apply(transform, text);
        fuzz::check(base::isValidUtf8(once), std::string(lexora::rawValue(transform)) + " broke the UTF-8");
        if (idempotent(transform))
            fuzz::check(lexora::apply(transform, once) == once,
                std::string(lexora::rawValue(transform)) + " changes its own result");
    }

    // Sorting only reorders lines; keeping unique lines only drops repeats.
    auto before = lines(text);
    auto sorted = lines(lexora::apply(TextTransform::sortAscending, text));
    auto descending = lines(lexora::apply(TextTransform::sortDescending, text));
    // Sorting the three lists the same way leaves only their contents to compare, repeats
    // included: "b, a, a" must come back as two a and one b from both directions.
    std::sort(before.begin(), before.end());
    std::sort(sorted.begin(), sorted.end());
    std::sort(descending.begin(), descending.end());
    fuzz::check(sorted == before && descending == before, "sorting lost or changed a line");
    std::set<std::string> unique;
    for (const auto& line : lines(lexora::apply(TextTransform::uniqueLines, text))) {
        // The binary search relies on the sort of the original lines above.
        fuzz::check(
            std::binary_search(before.begin(), before.end(), line), "a unique line that was not there");
        // Repeats are judged in NFC, so é as one code point and e plus a combining accent count as
        // the same line, and the second one fails the insert.
        fuzz::check(unique.insert(base::nfc(line)).second, "a repeated line kept");
    }

    lexora::TextStats stats(text);
    fuzz::check(stats.charactersNoSpaces <= stats.characters && stats.words <= stats.characters,
        "statistics that count more than there is");
    int64_t lineFeeds = static_cast<int64_t>(std::count(text.begin(), text.end(), '\n'));
    // Empty text has no lines, while a closing line feed opens one more: "a" plus a line feed
    // counts as 2.
    fuzz::check(stats.lines == (text.empty() ? 0 : lineFeeds + 1), "a line count off the line feeds");
    fuzz::check(base::isValidUtf8(stats.summary()), "a broken statistics line");
    return 0;
}
