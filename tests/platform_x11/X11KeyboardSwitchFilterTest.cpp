#include "platform/qt/X11KeyboardSwitchFilter.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Xlib after Qt and gtest: its macros break their headers.
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/support/XvfbKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

// Counts the XKB new-keyboard events of the core keyboard that reach it.
struct NewKeyboardCounter final : QAbstractNativeEventFilter {
    NewKeyboardCounter(int xkbEvent, int coreKeyboard)
        : xkbEvent(xkbEvent)
        , coreKeyboard(coreKeyboard)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~NewKeyboardCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* bytes = static_cast<const unsigned char*>(message);
        if ((bytes[0] & 0x7F) == xkbEvent && bytes[1] == XkbNewKeyboardNotify && bytes[8] == coreKeyboard)
            ++count;
        return false;
    }
    int xkbEvent;
    int coreKeyboard;
    int count = 0;
};

} // namespace

// Keys from the user's keyboard and then from XTest switch the core keyboard's device, and Qt
// does not hear of it; a change of the layouts still reaches Qt, so its fields type the new ones.
TEST(X11KeyboardSwitchFilter, KeepsADeviceSwitchFromQtButNotANewKeymap)
{
    const std::string name = test::x11TestEnvironment().displayName();
    LEXORA_REQUIRE(!name.empty(), "no private X server");
    Display* display = XOpenDisplay(name.c_str());
    ASSERT_TRUE(display);
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    ASSERT_TRUE(XkbQueryExtension(display, &opcode, &event, &error, &major, &minor));
    auto user = std::make_unique<test::XvfbKeyboard>(display);
    LEXORA_REQUIRE(user->isAvailable(), "Xvfb has no keyboard device of its own");
    const std::string layouts = "setxkbmap -display " + name + " -layout ";
    ASSERT_EQ(std::system((layouts + "us").c_str()), 0);
    ASSERT_TRUE(test::catchUpWithXServer());
    const int core = xkb_x11_get_core_keyboard_device_id(XGetXCBConnection(display));
    ASSERT_GE(core, 0);

    // Installed in this order, Qt asks `seen` first and `behind` last: `behind` gets what Qt gets.
    NewKeyboardCounter behind(event, core);
    auto filter = platform::X11KeyboardSwitchFilter::install();
    ASSERT_TRUE(filter);
    NewKeyboardCounter seen(event, core);
    const unsigned shift = XKeysymToKeycode(display, XK_Shift_L);

    const struct {
        const char* name;
        std::function<void()> act;
        bool reachesQt;
    } cases[] = {
        {"another device types",
            [&] {
                user->key(shift, true);
                user->key(shift, false);
                XTestFakeKeyEvent(display, shift, True, CurrentTime);
                XTestFakeKeyEvent(display, shift, False, CurrentTime);
            },
            false},
        {"the layouts change", [&] { ASSERT_EQ(std::system((layouts + "us,ru").c_str()), 0); }, true},
        {"the user types after XTest", [&] {
             user->key(shift, true);
             user->key(shift, false);
         },
            false},
    };
    for (const auto& c : cases) {
        seen.count = behind.count = 0;
        c.act();
        XSync(display, False);
        ASSERT_TRUE(test::catchUpWithXServer()) << c.name;
        ASSERT_GT(seen.count, 0) << c.name << ": the server told no new keyboard";
        EXPECT_EQ(behind.count > 0, c.reachesQt) << c.name;
    }
    user.reset();
    XCloseDisplay(display);
}
