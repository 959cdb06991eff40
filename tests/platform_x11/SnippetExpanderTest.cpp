#include "app/textio/SnippetExpander.h"

#include "app/stores/SettingsStore.h"
#include "app/stores/Storage.h"
#include "app/textio/Clipboard.h"
#include "app/textio/TextBackends.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/X11InputThread.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/X11KeySender.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/windows/ActiveWindow.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/platform_x11/ClipboardOwnerText.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"

#include <X11/Xatom.h>

using namespace std::chrono_literals;

namespace {

// The whole expansion against a real Qt text field: the user types a keyword on the Xvfb
// keyboard, and the field ends up with the snippet's text in its place. `userCopies` fills the
// user's clipboard first; `clipboardKept` looks at it after the expansion.
void expandInAQtField(const std::function<void(test::ChildProcess& helper)>& userCopies,
    const std::function<void(test::ChildProcess& helper)>& clipboardKept)
{
    auto& environment = test::x11TestEnvironment();
    LEXORA_REQUIRE(!environment.displayName().empty(), "Xvfb is not available");
    LEXORA_REQUIRE(!environment.busAddress().empty(), "dbus-daemon is not available");
    Display* display = XOpenDisplay(environment.displayName().c_str());
    ASSERT_TRUE(display);
    std::unique_ptr<Display, int (*)(Display*)> closeDisplay(display, XCloseDisplay);
    test::XvfbKeyboard user(display);
    LEXORA_REQUIRE(user.isAvailable(), "Xvfb has no keyboard device of its own");

    lexora::TextBackends backends;
    test::ChildProcess helper(
        "./accessible_helper", {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "QT_QPA_PLATFORM=xcb"});
    std::string ready = helper.readLine();
    LEXORA_REQUIRE(ready.starts_with("ready "), "the accessible helper did not start");
    unsigned long window = std::stoul(ready.substr(6));
    // As a window manager does: the mapped window gets the input focus and becomes active.
    ASSERT_TRUE(test::spinUntil([&] {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }));
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(&window), 1);
    XFlush(display);
    ASSERT_TRUE(test::spinUntil([&] {
        auto front = platform::activeWindow().frontApplication();
        return front && front->pid == helper.pid();
    }));

    ASSERT_NO_FATAL_FAILURE(userCopies(helper));
    helper.send("focus line 11 11"); // the caret after "hello world"
    ASSERT_EQ(helper.readLine(), "focused");
    std::shared_ptr<platform::AccessibleElement> field;
    ASSERT_TRUE(test::spinUntil([&] {
        field = platform::accessibility().focusedElement(250ms);
        return field && field->role() == platform::AccessibleRole::text
            && field->selectedRange() == platform::TextRange{11, 0};
    }));

    platform::ExpectedEventQueue queue;
    auto input = platform::X11InputThread::start(environment.displayName(), queue);
    auto sender = platform::X11KeySender::open(environment.displayName(), queue);
    ASSERT_TRUE(input && sender);
    lexora::Storage storage(lexora::AppDatabase::inMemory(), std::nullopt);
    lexora::SettingsStore settings(storage);
    lexora::Clipboard::installKeyPoster(lexora::Clipboard::posterFor(*sender));
    struct Uninstall {
        ~Uninstall() { lexora::Clipboard::installKeyPoster({}); }
    } uninstall;
    lexora::SnippetExpander expander(
        *sender, [&]() -> platform::InputEventSource* { return input.get(); }, settings, {});
    expander.engine().matcher.update({{"S", ";ab", "текст", true}});
    expander.start();
    ASSERT_TRUE(test::spinUntil([&] { return input->isListening(); }));

    for (int64_t position : {41, 0, 11}) { // ; a b on a US keyboard
        unsigned int keycode = *platform::KeyCodes::xKeycode(position);
        user.key(keycode, true);
        user.key(keycode, false);
    }
    ASSERT_TRUE(test::spinUntil([&] { return expander.engine().isExpanding(); }));
    // The expansion ends once the paste's keys are typed; the clipboard comes back once the field
    // has taken the text, which `clipboardKept` waits for.
    ASSERT_TRUE(test::spinUntil([&] { return !expander.engine().isExpanding(); }));
    std::optional<std::string> text;
    EXPECT_TRUE(test::spinUntil([&] {
        text = field->text({0, 16});
        return text == "hello worldтекст";
    })) << text.value_or("(none)");
    clipboardKept(helper);
}

} // namespace

TEST(SnippetExpander, AKeywordTypedInAQtFieldIsReplacedByTheSnippet)
{
    expandInAQtField(
        [](test::ChildProcess& helper) {
            // The user's clipboard, written by the helper and seen here.
            int64_t before = platform::pasteboard().changeCount();
            helper.send("copy the user's clipboard");
            ASSERT_EQ(helper.readLine(), "copied");
            ASSERT_TRUE(test::spinUntil([&] { return platform::pasteboard().changeCount() != before; }));
        },
        [](test::ChildProcess& helper) {
            EXPECT_TRUE(test::spinUntil([] { return lexora::Clipboard::string() == "the user's clipboard"; }))
                << lexora::Clipboard::string().value_or("(none)");
            helper.send("dump");
            EXPECT_NE(helper.readLine().find("|the user's clipboard|"), std::string::npos);
        });
}

// A clipboard too large for one transfer (INCR) is restored byte for byte.
TEST(SnippetExpander, ALargeClipboardSurvivesTheExpansion)
{
    const std::string user = test::clipboardOwnerText(size_t(1) << 20);
    std::unique_ptr<test::ChildProcess> owner;
    expandInAQtField(
        [&](test::ChildProcess&) {
            owner = std::make_unique<test::ChildProcess>("./clipboard_owner", std::vector<std::string>{});
            owner->send("own " + std::to_string(user.size()) + " serve");
            ASSERT_EQ(owner->readLine(), "owned");
            ASSERT_TRUE(test::catchUpWithXServer());
        },
        [&](test::ChildProcess&) {
            EXPECT_EQ(owner->readLine(), "sent " + std::to_string(user.size()));
            std::string text;
            EXPECT_TRUE(test::spinUntil([&] {
                text = lexora::Clipboard::string().value_or("");
                return text == user;
            })) << "got " << text.size() << " bytes of " << user.size();
        });
}
