// RTF from other applications' clipboards, read as formatted text and written as Markdown.

#include "app/textio/RtfReader.h"
#include "core/richtext/RichText.h"
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes go in without repair, so the reader itself has to turn whatever they hold into
    // valid text.
    std::string_view rtf = fuzz::bytes(data, size);
    auto text = lexora::attributedTextFromRtf(rtf);
    if (!text)
        return 0;
    // The lengths of the runs must add up to the size of the text: runs of 3 and 4 need a text of
    // 7. A gap or an overlap would shift the formatting of what follows.
    size_t covered = 0;
    for (const auto& run : text->runs) {
        covered += run.length;
        fuzz::check(run.attributes.lists.size() <= lexora::AttributedText::kMaxListDepth, "a list too deep");
    }
    fuzz::check(covered == text->text.size(), "runs that do not cover the text");
    if (auto markdown = lexora::RichText::markdown(*text))
        fuzz::check(base::isValidUtf8(*markdown), "the Markdown is no valid UTF-8");
    return 0;
}
