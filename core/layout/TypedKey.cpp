/*
 * Defines when two recorded keystrokes are equal and keeps the hash in step. Both go by the NFC
 * form of the text, so "é" as one code point or as two is the same key.
 */
#include "core/layout/TypedKey.h"

#include "base/Text.h"
#include "base/TextScan.h"

namespace lexora {

// The default length is counted from the member text, as text_ has been moved from; this relies on
// text being declared before screenLength.
TypedKey::TypedKey(std::optional<KeyStroke> stroke_, std::string text_, std::string layoutID_,
    std::optional<int> screenLength_)
    : stroke(stroke_)
    , text(std::move(text_))
    , layoutID(std::move(layoutID_))
    , screenLength(screenLength_ ? *screenLength_ : static_cast<int>(base::graphemeCount(text)))
{
}

bool TypedKey::isWhitespace() const
{
    if (text.empty())
        return false;
    bool all = true;
    base::forEachCharacter(text, [&](std::string_view c) {
        // all holds just the latest character's answer, so the walk has to end at the first false.
        all = base::isWhitespace(c);
        return all;
    });
    return all;
}

bool sameText(std::string_view a, std::string_view b) { return a == b || base::nfc(a) == base::nfc(b); }

bool TypedKey::operator==(const TypedKey& other) const
{
    return stroke == other.stroke && screenLength == other.screenLength && layoutID == other.layoutID
        && sameText(text, other.text);
}

} // namespace lexora

size_t std::hash<lexora::TypedKey>::operator()(const lexora::TypedKey& key) const noexcept
{
    size_t h = std::hash<std::string>{}(base::nfc(key.text));
    h = h * 31 + std::hash<std::string>{}(key.layoutID);
    h = h * 31 + static_cast<size_t>(key.screenLength);
    if (key.stroke)
        h = h * 31 + std::hash<lexora::KeyStroke>{}(*key.stroke) + 1;
    return h;
}
