// Text retyped from one keyboard layout into another.

#include "core/layout/BuiltinLayouts.h"
#include "core/layout/LayoutConverter.h"
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

namespace LC = lexora::LayoutConverter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader reader(fuzz::bytes(data, size));
    // The first byte is spent on two switches for the rendering of edge punctuation and the rest
    // is the text. A byte of 2 turns the first switch off and the second on; empty input gives 0,
    // both off.
    uint8_t edges = reader.byte();
    std::string text = fuzz::desktopText(reader.rest());
    // Static, so the layouts are built once and shared by the later runs in the same process.
    static const std::vector<lexora::KeyLayout> layouts = lexora::BuiltinLayouts::all();

    std::string joined;
    bool word = false;
    auto tokens = LC::tokens(text);
    for (size_t i = 0; i < tokens.size(); ++i) {
        fuzz::check(!tokens[i].text.empty(), "an empty token");
        // The first token has no predecessor, so `word` means something only from the second token
        // on. Kinds have to alternate, as two neighbours of one kind should have been one token.
        fuzz::check(i == 0 || tokens[i].isWord != word, "two tokens of one kind in a row");
        word = tokens[i].isWord;
        joined += tokens[i].text;
    }
    // Splitting may lose, add or reorder nothing, spaces and punctuation included.
    fuzz::check(joined == text, "the tokens do not make up the text");

    for (const auto& source : layouts) {
        // The keys depend on the source layout alone, so one reading serves the whole inner loop
        // over targets. The comparison below is canonical: "é" may come back as one code point or
        // as "e" with a combining accent.
        auto keys = LC::keys(text, source);
        // Keys read off a text type that text again in the same layout.
        fuzz::check(
            base::canonicallyEqual(LC::render(keys, source), text), "keys that do not retype their text");
        // The source is among the targets too, so converting a layout into itself is covered.
        for (const auto& target : layouts) {
            std::string converted = LC::convert(text, source, target);
            fuzz::check(base::isValidUtf8(converted), "a conversion broke the UTF-8");
            std::string kept = LC::renderKeepingEdgePunctuation(keys, target, edges & 1, edges & 2);
            fuzz::check(base::isValidUtf8(kept), "a rendering broke the UTF-8");
        }
    }
    LC::guessSource(text, layouts);
    return 0;
}
