#pragma once

#include "base/Geometry.h"

#include <cstdint>

namespace orvane {

// The eight creation arguments of a floating panel.
struct FloatingPanelParameters {
    base::Rect frame;
    int level = 0;
    bool focusable = false;
    bool clickable = false;
    bool shadow = false;
    bool transient = false;
    bool movable = false;
    bool resizable = false;
};

// The window properties they give. The bit values are the ones the rest of the system states
// (style 0x8080 / 0x8088, behaviour 0x141 / 0x149); the Qt window flags derive from them.
struct FloatingPanelStyle {
    static constexpr uint32_t kResizable = 0x8;
    static constexpr uint32_t kNonactivatingPanel = 0x80;
    static constexpr uint32_t kFullSizeContentView = 0x8000;

    static constexpr uint32_t kCanJoinAllSpaces = 0x1;
    static constexpr uint32_t kTransient = 0x8;
    static constexpr uint32_t kIgnoresCycle = 0x40;
    static constexpr uint32_t kFullScreenAuxiliary = 0x100;

    uint32_t styleMask = 0;
    uint32_t collectionBehavior = 0;
    int level = 0;
    bool floating = true;
    bool opaque = false;
    bool clearBackground = true;
    bool hasShadow = false;
    bool ignoresMouseEvents = false;
    bool hidesOnDeactivate = false;
    bool canHide = false;
    bool movable = false;
    bool movableByWindowBackground = false;
    bool releasedWhenClosed = false;
    bool canBecomeKey = false;
    bool canBecomeMain = false;

    bool operator==(const FloatingPanelStyle&) const = default;
};

FloatingPanelStyle floatingPanelStyle(const FloatingPanelParameters& parameters);

} // namespace orvane
