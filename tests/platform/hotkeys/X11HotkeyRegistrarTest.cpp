// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include "tests/support/MainLoopFixture.h"
#include "tests/support/Requirement.h"
#include <gtest/gtest.h>

#include "platform/hotkeys/X11HotkeyRegistrar.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyModifiers.h"
#include "tests/support/XvfbServer.h"

#include <X11/extensions/XTest.h>

#include <X11/XKBlib.h>

using namespace platform;

namespace {

constexpr int64_t kE = 14;
constexpr int64_t kF = 3;
// Position 55 is evdev code 29 and X keycode 37, the left Ctrl key, which is why
// `KeyModifiers::command` competes with a ControlMask grab below.
constexpr int64_t kLeftCommand = 55;
constexpr int64_t kLeftOption = 58;

// The registrar is opened by server name, while the fixture fakes keys and plays the other client
// on `server.display()`. Ids of pressed combinations collect in `fired` as the loop runs.
class X11HotkeyRegistrarTest : public test::MainLoopTest {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(server.display(), "Xvfb is not available");
        registrar = X11HotkeyRegistrar::open(server.name());
        ASSERT_TRUE(registrar);
        registrar->onPressed = [this](uint32_t id) { fired.push_back(id); };
    }

    void key(int64_t position, bool down)
    {
        // XTest events pass through the server's normal key handling, so key grabs react to them.
        // Without the flush the request could stay in Xlib's buffer.
        XTestFakeKeyEvent(server.display(), *KeyCodes::xKeycode(position), down ? True : False, CurrentTime);
        XFlush(server.display());
    }

    void pressCtrlAltE()
    {
        // The modifiers go down before E because a key grab matches the modifiers held at the
        // moment its key is pressed.
        for (int64_t position : {kLeftCommand, kLeftOption, kE})
            key(position, true);
        for (int64_t position : {kE, kLeftOption, kLeftCommand})
            key(position, false);
    }

    test::XvfbServer server;
    std::unique_ptr<X11HotkeyRegistrar> registrar;
    std::vector<uint32_t> fired;
};

} // namespace

TEST_F(X11HotkeyRegistrarTest, AGrabbedCombinationFiresItsId)
{
    ASSERT_TRUE(registrar->registerCombo(7, kE, KeyModifiers::command | KeyModifiers::option));
    pressCtrlAltE();
    ASSERT_TRUE(loop.runUntil([&] { return !fired.empty(); }));
    EXPECT_EQ(fired, std::vector<uint32_t>{7});

    // With Caps Lock on it is the same combination.
    key(57, true);
    // Caps Lock stays on after its release and adds LockMask to the state of later presses, which
    // an X grab for Ctrl+Alt alone does not match.
    key(57, false);
    pressCtrlAltE();
    ASSERT_TRUE(loop.runUntil([&] { return fired.size() == 2; }));
}

TEST_F(X11HotkeyRegistrarTest, ACombinationHeldByAnotherClientIsRefused)
{
    Display* other = server.display();
    XGrabKey(other, int(*KeyCodes::xKeycode(kF)), ControlMask, DefaultRootWindow(other), False, GrabModeAsync,
        GrabModeAsync);
    // Requests on different connections have no fixed order, so the sync makes sure this grab
    // exists before the registrar asks for the same one.
    XSync(other, False);

    EXPECT_FALSE(registrar->registerCombo(1, kF, KeyModifiers::command));
    // Another modifier set on the same key is a separate grab, so Ctrl+Shift+F is still free.
    EXPECT_TRUE(registrar->registerCombo(1, kF, KeyModifiers::command | KeyModifiers::shift));

    // Refused means nothing of ours stays grabbed: once the other client lets go, it is free.
    XUngrabKey(other, int(*KeyCodes::xKeycode(kF)), ControlMask, DefaultRootWindow(other));
    XSync(other, False);
    registrar->unregisterAll();
    EXPECT_TRUE(registrar->registerCombo(1, kF, KeyModifiers::command));
}

TEST_F(X11HotkeyRegistrarTest, HoldingACombinationFiresOnce)
{
    // The server repeats a held key after its delay (660 ms by default).
    XkbSetAutoRepeatRate(server.display(), XkbUseCoreKbd, 100, 20);
    ASSERT_TRUE(registrar->registerCombo(3, kE, KeyModifiers::command));
    key(kLeftCommand, true);
    // Repeats start after 100 ms and come every 20 ms, so the 400 ms wait leaves room for about 15
    // of them.
    key(kE, true);
    // Long enough for several repeats; the events themselves are the server's to make.
    loop.runUntil([] { return false; }, std::chrono::milliseconds(400));
    key(kE, false);
    key(kLeftCommand, false);
    loop.runUntil([&] { return !fired.empty(); });
    // Keeps the loop running after the first id, so that a late duplicate would still reach
    // `fired` before the comparison.
    loop.runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(fired, std::vector<uint32_t>{3});

    // A real release ends the hold, so the next press must fire again.
    key(kLeftCommand, true);
    key(kE, true);
    key(kE, false);
    key(kLeftCommand, false);
    ASSERT_TRUE(loop.runUntil([&] { return fired.size() == 2; }));
}
