// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include "tests/app/stores/StoreTesting.h"
#include "tests/support/MainLoopFixture.h"
#include "tests/support/Requirement.h"
#include <gtest/gtest.h>

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/Hotkeys.h"
#include "app/hotkeys/HotkeysStore.h"
#include "app/hotkeys/ModifierTaps.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/X11InputThread.h"
#include "platform/hotkeys/X11HotkeyRegistrar.h"
#include "platform/keys/KeyCodes.h"
#include "tests/support/XvfbKeyboard.h"
#include "tests/support/XvfbServer.h"

#include <X11/extensions/XTest.h>

using namespace lexora;

namespace {

// Notes the calls in order, with a direct action under its bare id.
struct Panel final : HotkeyReceivers::Panel {
    std::vector<std::string> calls;
    void showPanel() override { calls.push_back("panel"); }
    void showEmoji() override { calls.push_back("emoji"); }
    void runDirect(const std::string& id) override { calls.push_back(id); }
};

// Runs the real registrar and input thread against a private X server. The parts are pointers
// because they need the server's name, known only in SetUp. Each is declared after what it uses,
// so the taps go before the centre and the input thread, and the centre before the registrar.
class HotkeysX11Test : public test::MainLoopTest {
protected:
    void SetUp() override
    {
        // Comes first because everything below connects to this server by name.
        LEXORA_REQUIRE(server.display(), "Xvfb is not available");
        registrar = platform::X11HotkeyRegistrar::open(server.name());
        input = platform::X11InputThread::start(server.name(), queue);
        ASSERT_TRUE(registrar && input);
        center = std::make_unique<HotkeyCenter>(*registrar);
        taps = std::make_unique<ModifierTaps>(*input, *center);
        // No layout receiver is given, and every action counts as enabled.
        connection
            = Hotkeys::connect(store, *center, {&panel, nullptr, [](const std::string&) { return true; }});
    }

    // Turns a key position into the X key code that XTest expects; the position must have one.
    unsigned int x(int64_t position) { return *platform::KeyCodes::xKeycode(position); }

    test::XvfbServer server;
    test::StorageFixture fixture;
    HotkeysStore store{*fixture.storage};
    platform::ExpectedEventQueue queue;
    std::unique_ptr<platform::X11HotkeyRegistrar> registrar;
    std::unique_ptr<platform::X11InputThread> input;
    std::unique_ptr<HotkeyCenter> center;
    std::unique_ptr<ModifierTaps> taps;
    base::Subscription connection;
    Panel panel;
};

} // namespace

TEST_F(HotkeysX11Test, DefaultBindingsFireTheirTargets)
{
    // A refused default combination would make the wait below run out, so this is ruled out before
    // any key is sent.
    EXPECT_TRUE(center->failed->empty());
    // Super+Alt+E: the emoji picker, pressed by another program.
    for (int64_t position : {59, 58, 14})
        XTestFakeKeyEvent(server.display(), x(position), True, CurrentTime);
    // Released in reverse order, so the modifiers stay down for as long as the letter.
    for (int64_t position : {14, 58, 59})
        XTestFakeKeyEvent(server.display(), x(position), False, CurrentTime);
    // Xlib buffers requests, so without a flush the keys might not reach the server while the loop
    // waits.
    XFlush(server.display());
    // The press comes back through the server at its own time, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(loop.runUntil([&] { return !panel.calls.empty(); }));
    EXPECT_EQ(panel.calls, std::vector<std::string>{"emoji"});

    // A tap of the right Alt key on the user's keyboard: the panel.
    test::XvfbKeyboard user(server.display());
    LEXORA_REQUIRE(user.isAvailable(), "Xvfb has no keyboard device of its own");
    user.key(x(61), true);
    user.key(x(61), false);
    // The emoji call is still in the list, so the panel's makes two.
    ASSERT_TRUE(loop.runUntil([&] { return panel.calls.size() == 2; }));
    EXPECT_EQ(panel.calls.back(), "panel");
}

TEST_F(HotkeysX11Test, ATapSentThroughXTestByAnotherProgramFires)
{
    // A remote desktop server or an on-screen keyboard types the user's right Alt tap.
    XTestFakeKeyEvent(server.display(), x(61), True, CurrentTime);
    // Released with no other key in between, which is what makes it a tap.
    XTestFakeKeyEvent(server.display(), x(61), False, CurrentTime);
    XFlush(server.display());
    ASSERT_TRUE(loop.runUntil([&] { return !panel.calls.empty(); }));
    EXPECT_EQ(panel.calls, std::vector<std::string>{"panel"});
}
