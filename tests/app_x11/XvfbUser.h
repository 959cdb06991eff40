#pragma once

#include "base/TextScan.h"
#include "core/layout/KeyLayout.h"
#include "platform/keys/KeyCodes.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/XvfbKeyboard.h"

#include <X11/XKBlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace test {

// The user's hands: keys of the server's own keyboard, in a chosen layout group.
class XvfbUser {
public:
    explicit XvfbUser(Display* display)
        : display_(display)
        , keyboard_(display)
    {
    }
    bool isAvailable() const { return keyboard_.isAvailable(); }

    void press(int64_t keyCode)
    {
        unsigned int key = *platform::KeyCodes::xKeycode(keyCode);
        keyboard_.key(key, true);
        keyboard_.key(key, false);
    }
    // `keyCode` pressed while `modifier` is held.
    void pressWith(int64_t modifier, int64_t keyCode)
    {
        unsigned int held = *platform::KeyCodes::xKeycode(modifier);
        keyboard_.key(held, true);
        press(keyCode);
        keyboard_.key(held, false);
    }
    // Types `text` with the keys `layout` gives its characters, the server in layout `group`
    // (0: us, 1: ru); with `secondsPerKey`, at a person's pace, each key down for `secondsHeld`.
    void type(const std::string& text, const lexora::KeyLayout& layout, unsigned int group,
        double secondsPerKey = 0, double secondsHeld = 0)
    {
        XkbLockGroup(display_, XkbUseCoreKbd, group);
        XSync(display_, False);
        unsigned int shift = *platform::KeyCodes::xKeycode(kShift);
        base::forEachCharacter(text, [&](std::string_view character) {
            // Space is no key of a layout's table.
            auto stroke = character == " " ? std::optional(lexora::KeyStroke{uint16_t(kSpace), false, false})
                                           : layout.stroke(character);
            ASSERT_TRUE(stroke) << character;
            if (stroke->shift)
                keyboard_.key(shift, true);
            const unsigned int key = *platform::KeyCodes::xKeycode(stroke->keyCode);
            keyboard_.key(key, true);
            if (secondsHeld > 0)
                test::spinUntil([] { return false; }, secondsHeld);
            keyboard_.key(key, false);
            if (stroke->shift)
                keyboard_.key(shift, false);
            if (secondsPerKey > 0)
                test::spinUntil([] { return false; }, secondsPerKey);
        });
        XkbLockGroup(display_, XkbUseCoreKbd, 0);
        XSync(display_, False);
    }

    static constexpr int64_t kShift = 56;
    // Ctrl, where the Parts' keyboard has Command.
    static constexpr int64_t kControl = 55;
    static constexpr int64_t kRightAlt = 61;
    static constexpr int64_t kReturn = 36;
    static constexpr int64_t kEscape = 53;
    static constexpr int64_t kBackspace = 51;
    static constexpr int64_t kUp = 126;
    static constexpr int64_t kSpace = 49;

private:
    Display* display_;
    test::XvfbKeyboard keyboard_;
};

} // namespace test
