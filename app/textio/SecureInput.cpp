/*
 * Judges whether typing is private from the focused element's role and the keyboard grab, asking
 * the platform on each call and storing nothing.
 */
#include "app/textio/SecureInput.h"

#include "platform/accessibility/Accessibility.h"
#include "platform/windows/ActiveWindow.h"

namespace lexora::SecureInput {

bool isOn()
{
    return platform::accessibility().focusedRole() == platform::AccessibleRole::passwordText
        || platform::activeWindow().keyboardGrabbed();
}

std::optional<std::string> ownerName()
{
    if (!isOn())
        return std::nullopt;
    return std::string();
}

} // namespace lexora::SecureInput
