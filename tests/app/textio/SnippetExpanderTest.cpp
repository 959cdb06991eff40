/*
 * Runs the snippet expander from a typed key to the restored clipboard. Keys come in through a
 * simulated input source, the expander matches the keyword, and its own backspaces and paste
 * shortcut land in a recording sender. No application reacts to those keys, so the tests look at
 * the recorded presses and at the clipboard at chosen moments of virtual time. The fixture must
 * install the clipboard, accessibility and window before the expander starts.
 */
#include "app/textio/SnippetExpander.h"

#include "app/stores/SettingsStore.h"
#include "app/textio/Clipboard.h"
#include "platform/accessibility/sim/SimAccessibility.h"
#include "platform/events/sim/SimInputEventSource.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/keys/sim/SimKeySender.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "platform/windows/sim/SimActiveWindow.h"
#include "tests/app/stores/StoreTesting.h"
#include "tests/support/MainLoopFixture.h"

using namespace lexora;
using namespace std::chrono_literals;
using platform::EventMark;
using Press = platform::sim::SimKeySender::Press;

namespace {

constexpr int64_t kBackspace = 51, kV = 9;

// The expander over the simulated clipboard, accessibility and active window; the user's keys
// come from a simulated input source, ours go to a recording sender.
class SnippetExpanderTest : public test::MainLoopTest {
protected:
    SnippetExpanderTest()
    {
        // The simulations are global while a test runs, and they are in place before the expander
        // is started at the end of this constructor.
        platform::installPasteboard(&pasteboard);
        platform::installAccessibility(&accessibility);
        platform::installActiveWindow(&window);
        accessibility.focused = field;
        // This is the user's own clipboard content, which must come back after a paste. It is also
        // the first write counted by the simulated pasteboard, and the secure input test relies on
        // that count.
        pasteboard.writeText("до");
        // The poster sends the clipboard's shortcuts to the same sender as the expander's
        // backspaces, so one list shows them in their real order.
        Clipboard::installKeyPoster(Clipboard::posterFor(sender));
        // The keyword has three characters, which is why the tests expect three backspaces.
        expander.engine().matcher.update({{"S", ";дт", "текст", true}});
        expander.start();
    }
    ~SnippetExpanderTest() override
    {
        // Restoring the clipboard is delayed work, so what is pending runs before the pasteboard
        // and the poster are taken away.
        loop.drain();
        Clipboard::installKeyPoster({});
        platform::installPasteboard(nullptr);
        platform::installAccessibility(nullptr);
        platform::installActiveWindow(nullptr);
    }

    // Sends one key press per string. The key code stays 0 throughout, as matching here goes by
    // the text a key produces.
    void type(const std::vector<std::string>& characters)
    {
        for (const std::string& text : characters) {
            platform::InputEvent event;
            event.kind = platform::InputEvent::Kind::keyDown;
            event.keyCode = 0;
            event.text = text;
            source.emit(event);
        }
    }

    platform::sim::SimPasteboard pasteboard;
    platform::sim::SimAccessibility accessibility;
    platform::sim::SimActiveWindow window;
    std::shared_ptr<platform::sim::SimAccessibleElement::State> field
        = std::make_shared<platform::sim::SimAccessibleElement::State>();
    platform::sim::SimInputEventSource source;
    platform::sim::SimKeySender sender;
    test::StorageFixture storage;
    SettingsStore settings{*storage.storage};
    // Declared last because it takes the sender, the source and the settings, so it is built after
    // them and destroyed before them.
    SnippetExpander expander{
        sender, [this]() -> platform::InputEventSource* { return &source; }, settings, {}};
};

} // namespace

TEST_F(SnippetExpanderTest, PastesThroughTheClipboardWithItsOwnShortcutAndRestoresIt)
{
    struct Case {
        const char* name;
        std::optional<std::string> frontId;
        uint32_t pasteModifiers;
    };
    const Case cases[] = {
        {"editor", "org.example.Editor", platform::KeyModifiers::command},
        {"terminal", "org.gnome.Terminal", platform::KeyModifiers::command | platform::KeyModifiers::shift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sender.presses.clear();
        window.front = platform::FrontApplication{"", c.frontId, 1};
        type({";", "д", "т"});
        // The backspaces and the paste are sent one after the other with a pause of 30 ms before
        // each step, so both are done after 60 ms, while the clipboard still holds the snippet.
        loop.advance(60ms);
        // Every press carries the mark of our own input, by which the keyboard tap can tell it
        // from the user's typing.
        const std::vector<Press> expected{{kBackspace, 0, EventMark::ownInput},
            {kBackspace, 0, EventMark::ownInput}, {kBackspace, 0, EventMark::ownInput},
            {kV, c.pasteModifiers, EventMark::ownInput}};
        EXPECT_EQ(sender.presses, expected);
        auto items = pasteboard.items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0][platform::Pasteboard::kTextType], "текст");
        // The transient type tells clipboard managers that this content is temporary and should
        // not be kept in their history.
        EXPECT_TRUE(items[0].count(Clipboard::transientType));
        // The restore has to wait until the application has had time to read the clipboard. The
        // expansion counts as finished after that, and the second case needs this in order to
        // start.
        loop.advance(Clipboard::kPasteRestoreDelay);
        EXPECT_EQ(Clipboard::string(), "до");
        EXPECT_FALSE(expander.engine().isExpanding());
    }
}

TEST_F(SnippetExpanderTest, VariablesComeFromTheClipboardAndTheSettings)
{
    settings.language.set("de");
    expander.engine().matcher.update(
        {{"S", ";дт", "{Буфер обмена}|{Выделенный текст}|{Приложение}|{Основной язык}", true}});
    type({";", "д", "т"});
    loop.advance(60ms);
    auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 1u);
    // The bars keep the four values apart. The clipboard variable gives the user's text, though
    // the snippet replaces it for the paste. Nothing is selected and no front application is set,
    // so the middle two are empty, and the language code "de" becomes the language's name.
    EXPECT_EQ(items[0][platform::Pasteboard::kTextType], "до|||German");
}

TEST_F(SnippetExpanderTest, SecureInputFeedsAndPostsNothing)
{
    struct Case {
        const char* name;
        bool passwordField;
        bool grabbed;
    };
    // The two conditions are tried one at a time, each with the other switched off, so either must
    // be sufficient on its own.
    for (const Case& c : {Case{"password field", true, false}, Case{"keyboard grab", false, true}}) {
        SCOPED_TRACE(c.name);
        field->role
            = c.passwordField ? platform::AccessibleRole::passwordText : platform::AccessibleRole::text;
        window.grabbed = c.grabbed;
        type({";", "д", "т"});
        // One second is well beyond the 60 ms that an expansion takes, so a late one would be
        // noticed.
        loop.advance(1s);
        EXPECT_TRUE(sender.presses.empty());
        // An empty buffer shows that the keys were not even collected, which matters more than the
        // missing expansion, since they may be part of a password.
        EXPECT_EQ(expander.engine().matcher.buffer(), "");
        // The one write is the fixture's own, so the expander did not touch the clipboard.
        EXPECT_EQ(pasteboard.writes, 1);
    }
}

TEST_F(SnippetExpanderTest, AnotherApplicationInFrontForgetsWhatWasTyped)
{
    type({";", "д"});
    // Going through activate reports the change of application, which is what clears the buffer.
    // The typed characters belong to a text field that is no longer in front.
    window.activate(platform::FrontApplication{"Другой", "org.example.Other", 2});
    type({"т"});
    loop.advance(1s);
    EXPECT_TRUE(sender.presses.empty());
    // The last letter was typed in the new application and starts a new buffer, so it is kept
    // while the two before it are gone.
    EXPECT_EQ(expander.engine().matcher.buffer(), "т");
}
