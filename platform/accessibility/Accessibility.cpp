#include "platform/accessibility/Accessibility.h"

namespace platform {
namespace {

class NoAccessibility final : public Accessibility {
public:
    std::shared_ptr<AccessibleElement> focusedElement(std::chrono::milliseconds) override { return nullptr; }
    std::optional<AccessibleRole> focusedRole() override { return std::nullopt; }
};

// A function-local static is ready at first use, even from other static initialisers.
Accessibility*& installedAccessibility()
{
    static Accessibility* accessibility = nullptr;
    return accessibility;
}

} // namespace

Accessibility& accessibility()
{
    if (Accessibility* backend = installedAccessibility())
        return *backend;
    static NoAccessibility none;
    return none;
}

void installAccessibility(Accessibility* accessibility) { installedAccessibility() = accessibility; }

} // namespace platform
