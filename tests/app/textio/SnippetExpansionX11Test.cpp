// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include "tests/support/MainLoopFixture.h"
#include "tests/support/Requirement.h"
#include <gtest/gtest.h>

#include "app/textio/KeyboardTap.h"
#include "app/textio/SnippetEngine.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/X11InputThread.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/X11KeySender.h"
#include "tests/support/XvfbKeyboard.h"
#include "tests/support/XvfbServer.h"

using namespace lexora;

// The user types a keyword on the Xvfb keyboard; our Backspaces come back through the input
// thread as our own and never reach the matcher.
class SnippetExpansionX11Test : public test::MainLoopTest { };

// Four parts run for real here: the X server, the input thread, the keyboard tap and the key
// sender. The paste is replaced by a lambda that records its text, so no clipboard is involved.
TEST_F(SnippetExpansionX11Test, AKeywordTypedOnTheKeyboardIsDeletedAndPasted)
{
    test::XvfbServer server;
    LEXORA_REQUIRE(server.display(), "Xvfb is not available");
    test::XvfbKeyboard user(server.display());
    LEXORA_REQUIRE(user.isAvailable(), "Xvfb has no keyboard device of its own");
    // The input thread and the key sender are given the same queue, which links the keys we send
    // to the events that come back with InputSource::own.
    platform::ExpectedEventQueue queue;
    auto input = platform::X11InputThread::start(server.name(), queue);
    auto sender = platform::X11KeySender::open(server.name(), queue);
    ASSERT_TRUE(input && sender);

    // Both vectors are declared before the engine and the listener whose lambdas refer to them, so
    // they are destroyed after those.
    std::vector<std::string> pasted;
    std::vector<platform::InputEvent> ownKeys;
    // The paste callback calls done() at once, so the expansion can finish without another program
    // taking the text.
    SnippetEngine engine(*sender,
        {[&](const std::string& text, std::function<void()> done) {
             pasted.push_back(text);
             done();
         },
            {}, [] { return false; }, [] { return false; }, {}});
    engine.matcher.update({{"S", ";ab", "текст", true}});
    KeyboardTap tap(engine, [&]() -> platform::InputEventSource* { return input.get(); });
    tap.start();
    auto watch = input->listen([&](const platform::InputEvent& e) {
        if (e.source == platform::InputSource::own)
            ownKeys.push_back(e);
    });

    for (int64_t position : {41, 0, 11}) { // ; a b on a US keyboard
        unsigned int keycode = *platform::KeyCodes::xKeycode(position);
        user.key(keycode, true);
        user.key(keycode, false);
    }
    // The typed keys arrive through the input thread, so the test waits for the expansion to begin
    // before it moves the loop's time on to the deletion.
    ASSERT_TRUE(loop.runUntil([&] { return engine.isExpanding(); }));
    loop.advance(std::chrono::milliseconds(30));
    // The keyword ;ab has three characters, and each is deleted by a Backspace that goes down and
    // up: 3 × 2 = 6 events.
    ASSERT_TRUE(loop.runUntil([&] { return ownKeys.size() == 6; }));
    for (const auto& e : ownKeys)
        EXPECT_EQ(e.keyCode, 51);
    loop.advance(std::chrono::milliseconds(30));
    EXPECT_EQ(pasted, std::vector<std::string>{"текст"});
    EXPECT_FALSE(engine.isExpanding());
    // An empty buffer shows that neither the keyword nor our own Backspaces left anything for the
    // next match to build on.
    EXPECT_EQ(engine.matcher.buffer(), "");
}
