// Links, phone numbers, addresses and dates found in selected text.

#include "core/detect/DataDetector.h"
#include "core/detect/TextDetector.h"
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

namespace {


// Each match is taken as a byte range of the text, and the checks build on one another: a range
// must be proved to lie inside the text before its bytes are read.
void checkInside(const std::vector<lexora::DataMatch>& found, std::string_view text)
{
    for (const auto& match : found) {
        fuzz::check(match.length > 0, "an empty match");
        // The length is compared with what is left after the offset, because the sum of offset and
        // length could wrap around. In a text of 10 bytes, offset 8 allows a length of at most 2.
        fuzz::check(match.offset <= text.size() && match.length <= text.size() - match.offset,
            "a match beyond the text");
        // The text was repaired before the search, so a slice that is not valid UTF-8 means that
        // an edge falls inside a character, such as after the first of the two bytes of "é".
        fuzz::check(
            base::isValidUtf8(text.substr(match.offset, match.length)), "a match that cuts a character");
        if (match.kind == lexora::DataMatch::Kind::link)
            fuzz::check(!match.url.empty(), "a link without its URL");
        if (match.kind == lexora::DataMatch::Kind::phoneNumber)
            fuzz::check(!match.phoneNumber.empty(), "a phone match without its number");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const lexora::DataDetector* detector = lexora::TextDetector::detector();
    fuzz::check(detector != nullptr, "the data detector could not be built");
    std::string text = fuzz::desktopText(fuzz::bytes(data, size));
    auto found = detector->matches(text);
    checkInside(found, text);
    // Starting at 1 leaves nothing to compare for an empty list or a single match. Matches may
    // touch: one of offset 2 and length 3 allows the next to begin at 5.
    for (size_t i = 1; i < found.size(); ++i) {
        fuzz::check(found[i - 1].offset <= found[i].offset, "matches out of text order");
        fuzz::check(found[i - 1].offset + found[i - 1].length <= found[i].offset, "overlapping matches");
    }
    checkInside(detector->links(text), text);
    checkInside(detector->dates(text), text);
    checkInside(detector->phoneNumbers(text), text);
    checkInside(detector->addresses(text), text);
    return 0;
}
