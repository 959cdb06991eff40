/*
 * Checks how the groups of an X keymap become keyboard sources with ids, names and languages, and
 * how changes made by other programs reach them. The plain tests cover the mapping of ids and
 * names; the fixture tests load keymaps on a private Xvfb server with setxkbmap and xkbcomp.
 * Changes arrive as X events, so a test must call `dispatch` before it expects a callback. Names
 * come from the keymap's descriptions and ids from layout names, and the last test changes these
 * two separately.
 */
#include "platform/input_sources/XkbKeyboardSources.h"

#include "tests/support/Requirement.h"
#include "tests/support/XvfbServer.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <poll.h>

using platform::XkbKeyboardSources;

namespace {

// Loads a keymap on the private server, as the user's desktop would; the server keeps it while
// the fixture's connection stays open.
bool setKeymap(const test::XvfbServer& server, const std::string& layouts, const std::string& variants = {})
{
    // Layouts and variants are comma-separated lists matched by position: "us,ru" with ",mac"
    // gives plain us and ru(mac).
    std::string command = "setxkbmap -display " + server.name() + " -layout " + layouts;
    if (!variants.empty())
        command += " -variant " + variants;
    // `std::system` waits for the command, so on true the keymap is already on the server.
    return std::system(command.c_str()) == 0;
}

// Loads a keymap without naming its layouts in the root's _XKB_RULES_NAMES: the first half of
// what setxkbmap and the desktops do.
bool uploadKeymap(const test::XvfbServer& server, const std::string& layouts)
{
    // With -print, setxkbmap only writes the keymap's description, and xkbcomp compiles and
    // uploads it. The status checked below is that of xkbcomp, the last command of the pipe.
    const std::string command = "setxkbmap -display " + server.name() + " -layout " + layouts
        + " -print | xkbcomp -w 0 - " + server.name();
    return std::system(command.c_str()) == 0;
}

// The second half: the layouts' names, set after the keymap.
void nameLayouts(Display* display, const std::string& layouts)
{
    // The property holds five NUL-terminated strings: rules, model, layouts, variants and options,
    // the last two empty here. Each NUL is added as a single char because a C string literal would
    // end at it; "de,ua" gives 20 bytes in all.
    const std::string names = std::string("evdev") + '\0' + "pc105" + '\0' + layouts + '\0' + '\0' + '\0';
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_XKB_RULES_NAMES", False),
        XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(names.data()), int(names.size()));
    XSync(display, False);
}

// Dispatches as the program's loop does, when the connection is readable, until `done` or the
// deadline.
bool dispatchUntil(XkbKeyboardSources& sources, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before any waiting, so one that already holds returns true without a
    // dispatch.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The 50 ms limit brings the loop back to the condition and the deadline even when no
        // event arrives.
        pollfd readable{sources.fileDescriptor(), POLLIN, 0};
        if (::poll(&readable, 1, 50) > 0)
            sources.dispatch();
    }
    return true;
}

std::vector<std::string> idsOf(const std::vector<platform::KeyboardSource>& list)
{
    std::vector<std::string> ids;
    for (const auto& source : list)
        ids.push_back(source.id);
    return ids;
}

class XkbKeyboardSourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(server.display(), "Xvfb is not available");
        // The keymap must be loaded before `open`, so that the sources start from these three
        // groups.
        ASSERT_TRUE(setKeymap(server, "us,ru,ua"));
        sources = XkbKeyboardSources::open(server.name());
        ASSERT_TRUE(sources) << "XKEYBOARD is part of every Xvfb";
    }

    // Members are destroyed in reverse order, so the sources go before the server they are
    // connected to.
    test::XvfbServer server;
    std::unique_ptr<XkbKeyboardSources> sources;
};

} // namespace

TEST(XkbKeyboardSources, LayoutNamesMapToTheEnginesIDs)
{
    // The variant takes part in the match: ru alone is RussianWin, but ru with mac is Russian.
    // Pairs without an Apple-style id get the xkb prefix, the layout and, if there is one, the
    // variant in brackets.
    const struct {
        const char* layout;
        const char* variant;
        const char* id;
    } cases[] = {
        {"us", "", "com.apple.keylayout.US"},
        {"ru", "", "com.apple.keylayout.RussianWin"},
        {"ru", "mac", "com.apple.keylayout.Russian"},
        {"ua", "", "com.apple.keylayout.Ukrainian-PC"},
        {"us", "intl", "com.apple.keylayout.USInternational-PC"},
        {"de", "", "org.freedesktop.xkb.de"},
        {"ru", "phonetic", "org.freedesktop.xkb.ru(phonetic)"},
        {"us", "dvorak", "org.freedesktop.xkb.us(dvorak)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XkbKeyboardSources::sourceID(c.layout, c.variant), c.id)
            << c.layout << "(" << c.variant << ")";
}

TEST(XkbKeyboardSources, AGroupIsNamedByItsTranslatedDescriptionElseByWhatXkbCallsIt)
{
    const auto russian = platform::MessageCatalog::load("xkeyboard-config", "ru");
    ASSERT_FALSE(russian.isEmpty()) << "xkb-data ships the catalogue";
    const platform::MessageCatalog none;
    // The cases follow the order of choice: the translated description, then the description as it
    // is, then layout(variant) or the bare layout when the description is empty. With nothing
    // given, the name is empty too.
    const struct {
        const char* description;
        const char* layout;
        const char* variant;
        const platform::MessageCatalog& names;
        const char* shown;
    } cases[] = {
        {"English (US)", "us", "", russian, "Английская (США)"},
        {"German", "de", "", russian, "Немецкая"},
        {"A layout of the user's own", "mine", "", russian, "A layout of the user's own"},
        {"Russian", "ru", "", none, "Russian"},
        {"", "us", "intl", russian, "us(intl)"},
        {"", "ru", "", russian, "ru"},
        {"", "", "", russian, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XkbKeyboardSources::displayName(c.description, c.layout, c.variant, c.names), c.shown)
            << c.description << " " << c.layout;
}

TEST_F(XkbKeyboardSourcesTest, ListsTheGroupsOfTheLiveKeymap)
{
    auto list = sources->enabled();
    ASSERT_EQ(list.size(), 3u);
    // The user reads the keymap's own descriptions in Russian; the ids stay what settings store.
    const struct {
        const char* id;
        const char* language;
        const char* name;
    } expected[] = {
        {"com.apple.keylayout.US", "en", "Английская (США)"},
        {"com.apple.keylayout.RussianWin", "ru", "Русская"},
        {"com.apple.keylayout.Ukrainian-PC", "uk", "Украинская"},
    };
    // The size assertion above keeps `expected[i]` within its three rows.
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].id, expected[i].id);
        EXPECT_EQ(list[i].languages, std::vector<std::string>{expected[i].language});
        EXPECT_EQ(list[i].name, expected[i].name);
        EXPECT_TRUE(list[i].hasLayoutData);
    }
    EXPECT_EQ(sources->currentSourceID(), "com.apple.keylayout.US");

    uint32_t dead = 0;
    // A source is translated by its id, not by the active group: us is current here, yet position
    // 0 gives the Russian letter.
    EXPECT_EQ(sources->translate("com.apple.keylayout.RussianWin", 0, false, dead), "ф");
    EXPECT_EQ(sources->translate("com.apple.keylayout.Ukrainian-PC", 1, true, dead), "І");
    EXPECT_EQ(sources->translate("com.apple.keylayout.US", 50, false, dead), "`");
    // An id that is not in the live keymap gives no text.
    EXPECT_EQ(sources->translate("org.freedesktop.xkb.de", 0, false, dead), std::nullopt);
}

TEST_F(XkbKeyboardSourcesTest, SelectLocksTheGroupAndReportsChanges)
{
    int selected = 0, listed = 0;
    auto a = sources->onSelectedChanged([&] { ++selected; });
    auto b = sources->onEnabledChanged([&] { ++listed; });

    EXPECT_TRUE(sources->requestSelect("com.apple.keylayout.RussianWin"));
    // The German layout is not among the loaded groups, so the request is refused and the Russian
    // selection stays.
    EXPECT_FALSE(sources->requestSelect("org.freedesktop.xkb.de"));
    EXPECT_EQ(sources->currentSourceID(), "com.apple.keylayout.RussianWin");

    // Another program switches the group, then the user changes the list.
    XkbLockGroup(server.display(), XkbUseCoreKbd, 2);
    // XKB counts groups from 0, so the locked group 2 is the third layout, ua.
    XSync(server.display(), False);
    XSync(server.display(), False);
    sources->currentSourceID(); // a round trip: the notification is queued by now
    sources->dispatch();
    // A lower bound, since the earlier `requestSelect` may cause a notification of its own.
    EXPECT_GE(selected, 1);
    EXPECT_EQ(sources->currentSourceID(), "com.apple.keylayout.Ukrainian-PC");

    ASSERT_TRUE(setKeymap(server, "us,ru", ",mac"));
    // Again a round trip: the server sends its events before the later reply, so `dispatch` finds
    // the keymap change waiting.
    sources->currentSourceID();
    sources->dispatch();
    EXPECT_GE(listed, 1);
    auto list = sources->enabled();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].id, "com.apple.keylayout.Russian");
}

// A desktop names the layouts after it has loaded their keymap: the list takes the new names even
// when the keymap's notification came first.
TEST_F(XkbKeyboardSourcesTest, TheListFollowsLayoutsNamedAfterTheirKeymap)
{
    int listed = 0;
    auto watch = sources->onEnabledChanged([&] { ++listed; });
    ASSERT_TRUE(uploadKeymap(server, "de,ua"));
    ASSERT_TRUE(dispatchUntil(*sources, [&] {
        // Only the names can be awaited here: they come from the new keymap, while the root
        // property still lists us,ru,ua from `SetUp`.
        const auto list = sources->enabled();
        return list.size() == 2 && list[0].name == "Немецкая" && list[1].name == "Украинская";
    })) << "the new keymap was not read";

    nameLayouts(server.display(), "de,ua");
    const std::vector<std::string> expected{"org.freedesktop.xkb.de", "com.apple.keylayout.Ukrainian-PC"};
    // The result is kept rather than asserted at once, so that a failure can print the ids
    // actually reached.
    const bool followed = dispatchUntil(*sources, [&] { return idsOf(sources->enabled()) == expected; });
    std::string ids;
    for (const std::string& id : idsOf(sources->enabled()))
        ids += id + " ";
    EXPECT_TRUE(followed) << "ids after the names: " << ids;
    // One report for the keymap and one for the layout names, at the least.
    EXPECT_GE(listed, 2);
}
