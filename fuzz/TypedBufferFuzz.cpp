// The switcher's memory of typed keys, driven by a sequence of edits read off the input.

#include "core/layout/TypedBuffer.h"
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

#include <array>

namespace {

using lexora::KeyRange;
using lexora::TypedBuffer;
using lexora::TypedKey;

// Short texts picked for their edges: blanks besides the plain space, an accent attached and
// alone, an empty text, a key giving two letters, a character outside the BMP.
constexpr std::array<std::string_view, 12> kTexts
    = {"a", "б", " ", "\t", "\u00A0", "e\u0301", "\u0301", "'", "", "ab", "\n", "\U0001F600"};

// Bytes below 0xF0 pick from the table, and as 240 is 20 times 12 each entry is equally likely;
// the rest use their low three bits as a length, so 0xF5 asks for 5 input bytes.
std::string keyText(fuzz::Reader& reader)
{
    uint8_t choice = reader.byte();
    if (choice < 0xF0)
        return std::string(kTexts[choice % kTexts.size()]);
    return fuzz::desktopText(reader.take(choice & 0x07));
}

// One byte sets the shape: bit 0 a stroke, bits 1 and 2 its flags, bit 3 the layout, bit 4 whether
// a number from 0 to 2 is passed as well. 0x59 gives a stroke without flags, "ru" and 0x59 >> 5 =
// 2.
TypedKey anyKey(fuzz::Reader& reader)
{
    uint8_t shape = reader.byte();
    std::optional<lexora::KeyStroke> stroke;
    if (shape & 1)
        stroke = lexora::KeyStroke{static_cast<uint16_t>(reader.byte()), bool(shape & 2), bool(shape & 4)};
    std::string text = keyText(reader);
    std::string layout = (shape & 8) ? "ru" : "us";
    if (shape & 16)
        return TypedKey(stroke, std::move(text), std::move(layout), (shape >> 5) % 3);
    return TypedKey(stroke, std::move(text), std::move(layout));
}

// Ends run from 0 to size inclusive, so empty ranges occur, also just past the last key, and an
// empty buffer gives 0 to 0 without a modulo by zero.
KeyRange anyRange(fuzz::Reader& reader, size_t size)
{
    size_t a = reader.byte() % (size + 1);
    size_t b = reader.byte() % (size + 1);
    return a <= b ? KeyRange{a, b} : KeyRange{b, a};
}

void checkShape(const TypedBuffer& buffer)
{
    std::string all;
    for (const auto& key : buffer.keys)
        all += key.text;
    fuzz::check(buffer.text() == all, "the text is not the keys' texts");
    auto words = buffer.wordRanges();
    size_t end = 0;
    for (const KeyRange& range : words) {
        fuzz::check(!range.empty() && range.lowerBound >= end && range.upperBound <= buffer.keys.size(),
            "word ranges out of order or bounds");
        for (size_t i = range.lowerBound; i < range.upperBound; ++i)
            fuzz::check(!buffer.keys[i].isWhitespace(), "a word holding a whitespace key");
        end = range.upperBound;
    }
    // With words present and whitespace at the end, the last word is left unchecked; otherwise it
    // must be the last range, or none when there are no words.
    if (!buffer.endsWithWhitespace() || words.empty())
        fuzz::check(buffer.lastWordRange() == (words.empty() ? std::nullopt : std::optional(words.back())),
            "the last word is not the last word range");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader reader(fuzz::bytes(data, size));
    // Lengths run from -1 to 38, so the buffer also meets a negative and a zero limit; the check
    // after append treats both as room for no key.
    TypedBuffer buffer(static_cast<int>(reader.byte() % 40) - 1);
    for (int step = 0; step < 200 && !reader.empty(); ++step) {
        switch (reader.byte() % 8) {
        case 0:
        case 1:
            buffer.append(anyKey(reader));
            fuzz::check(static_cast<int64_t>(buffer.keys.size()) <= std::max(buffer.maxLength, 0),
                "the buffer grew past its length");
            break;
        case 2: {
            uint8_t shape = reader.byte();
            std::optional<lexora::KeyStroke> next;
            if (shape & 1)
                next = lexora::KeyStroke{static_cast<uint16_t>(reader.byte()), false, false};
            buffer.appendDeadKeyPair(lexora::KeyStroke{static_cast<uint16_t>(reader.byte()), false, false},
                next, shape & 2, keyText(reader), "us");
            break;
        }
        case 3:
            buffer.backspace();
            break;
        case 4: {
            KeyRange range = anyRange(reader, buffer.keys.size());
            std::vector<TypedKey> with(reader.byte() % 4);
            for (auto& key : with)
                key = anyKey(reader);
            buffer.replace(range, with);
            break;
        }
        case 5:
            buffer.markTyped(reader.byte() % (buffer.keys.size() + 1));
            break;
        case 6: {
            size_t from = reader.byte() % (buffer.keys.size() + 1);
            std::string wanted = buffer.screenText(from);
            // The keys found may differ from the typed ones; only the text they show must match,
            // with keys of no screen length left out.
            if (auto found = buffer.keysProducing(wanted)) {
                std::string shown;
                for (const auto& key : *found)
                    if (key.screenLength > 0)
                        shown += key.text;
                fuzz::check(base::canonicallyEqual(shown, wanted), "keys found for a text that show another");
            }
            KeyRange range = anyRange(reader, buffer.keys.size());
            buffer.layoutID(range);
            fuzz::check(buffer.keysIn(range).size() == range.size(), "a key range of another size");
            break;
        }
        case 7:
            // A second byte makes resets rare, about one step in 64 for evenly spread input, so
            // that longer edit histories can build up.
            if (reader.byte() % 8 == 0)
                buffer.reset();
            break;
        }
        checkShape(buffer);
    }
    return 0;
}
