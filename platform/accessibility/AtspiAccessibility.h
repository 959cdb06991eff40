#pragma once

#include "platform/accessibility/Accessibility.h"

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiEventListener AtspiEventListener;
typedef struct _AtspiEvent AtspiEvent;

namespace platform {

class ActiveWindow;

// Accessibility through AT-SPI 2 (libatspi). A main-thread client: libatspi keeps its time-outs
// in globals and answers events on GLib's default context, which the Qt main loop iterates. A
// focus tracker registered at start remembers the last focused element of another process, also
// once it lost the focus; it is handed out only while its process owns the active window and it
// has the focus again.
class AtspiAccessibility final : public Accessibility {
public:
    explicit AtspiAccessibility(ActiveWindow& window);
    ~AtspiAccessibility() override;

    std::shared_ptr<AccessibleElement> focusedElement(std::chrono::milliseconds timeout) override;
    std::shared_ptr<AccessibleElement> focusedElementWithRange(std::chrono::milliseconds timeout) override;
    std::optional<AccessibleRole> focusedRole() override;

    // Bounds of the walk through the front application when no focus event was seen.
    static constexpr int kMaxWalkDepth = 30;
    static constexpr int kMaxWalkNodes = 500;

private:
    static void onFocus(AtspiEvent* event, void* self);
    AtspiAccessible* searchFocus(int32_t pid);
    std::shared_ptr<AccessibleElement> find(std::chrono::milliseconds timeout, bool withRange);
    void forget();

    ActiveWindow& window_;
    AtspiEventListener* listener_ = nullptr;
    AtspiAccessible* focused_ = nullptr;
    int32_t focusedPid_ = 0;
    std::optional<AccessibleRole> focusedRole_;
    // Whether `focused_` was last seen with the focus: its role is only told then.
    bool holdsFocus_ = false;
};

} // namespace platform
