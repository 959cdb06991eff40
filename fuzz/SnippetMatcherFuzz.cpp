// Snippet keywords matched against typed keys: a keyword up front, then one key per part.

#include "core/snippets/SnippetMatcher.h"
#include "fuzz/Fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader reader(fuzz::bytes(data, size));
    std::string keyword = fuzz::desktopText(reader.take(reader.byte() % 16));
    lexora::SnippetMatcher matcher({{"id", keyword, "text", true}});
    // However many marks pile on one character, the memory of typed keys stays small.
    const size_t bound = 8 * keyword.size() + 256;
    while (!reader.empty()) {
        std::string key = fuzz::desktopText(reader.take(1 + reader.byte() % 8));
        if (key == "\b")
            matcher.backspace();
        else
            matcher.type(key);
        fuzz::check(matcher.buffer().size() <= bound, "the typed keys outgrow their bound");
    }
    return 0;
}
