/*
 * Builds the display text of a modifier mask by testing its bits in a fixed order; 6, which is
 * option 2 plus control 4, gives "Alt+Super".
 */
#include "core/hotkeys/HotkeyModifiers.h"

#include <utility>

namespace lexora {

std::string HotkeyModifiers::symbols() const
{
    static constexpr std::pair<int64_t, const char*> order[]
        = {{command, "Ctrl"}, {option, "Alt"}, {shift, "Shift"}, {control, "Super"}};
    std::string text;
    for (const auto& [bit, name] : order) {
        if (!(rawValue & bit))
            continue;
        if (!text.empty())
            text += '+';
        text += name;
    }
    return text;
}

} // namespace lexora
