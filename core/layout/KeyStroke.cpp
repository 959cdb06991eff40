/*
 * Converts key strokes to and from JSON, refusing input that lacks a field or holds a key code
 * outside 0 to 65535.
 */
#include "core/layout/KeyStroke.h"

#include "base/Json.h"

namespace lexora {

base::Json KeyStroke::toJson() const
{
    return base::Json{{"keyCode", keyCode}, {"shift", shift}, {"capsLock", capsLock}};
}

std::optional<KeyStroke> KeyStroke::fromJson(const base::Json& value)
{
    // Read into a wide integer so that 65536 fails the range check instead of wrapping to 0.
    int64_t code = 0;
    KeyStroke stroke;
    if (!base::readKey(value, "keyCode", code) || code < 0 || code > UINT16_MAX)
        return std::nullopt;
    if (!base::readKey(value, "shift", stroke.shift) || !base::readKey(value, "capsLock", stroke.capsLock))
        return std::nullopt;
    stroke.keyCode = static_cast<uint16_t>(code);
    return stroke;
}

} // namespace lexora
