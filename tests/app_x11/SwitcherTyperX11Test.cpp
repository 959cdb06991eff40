#include "app/switcher/SwitcherTyper.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyTranslation.h"
#include "platform/keys/X11KeySender.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/X11Desktop.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"

#include <X11/Xlib.h>

#include <memory>
#include <optional>

using namespace lexora;

namespace {

uint32_t x(int64_t position) { return *platform::KeyCodes::xKeycode(position); }

bool coreHolds(Display* display, uint32_t code)
{
    char keys[32] = {};
    XQueryKeymap(display, keys);
    return keys[code / 8] & (1 << (code % 8));
}

} // namespace

// A typer on a private X desktop with the user's keyboard and the us keymap.
class SwitcherTyperX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
        user.emplace(desktop.display());
        LEXORA_REQUIRE(user->isAvailable(), "Xvfb has no keyboard device of its own");
        sender = platform::X11KeySender::open(test::x11TestEnvironment().displayName(), expected);
        ASSERT_TRUE(sender);
        keymap = platform::KeyTranslation::fromNames("us");
        ASSERT_TRUE(keymap);
        services.locate = [this](const std::string& character, uint32_t group) {
            return keymap->locate(character, group);
        };
        services.currentGroup = [] { return 0u; };
        services.capsLock = [] { return false; };
    }

    test::X11Desktop desktop;
    std::optional<test::XvfbKeyboard> user;
    platform::ExpectedEventQueue expected;
    std::unique_ptr<platform::X11KeySender> sender;
    std::unique_ptr<platform::KeyTranslation> keymap;
    SwitcherTyper::Services services;
};

// The user holds Shift while the switcher retypes: the text comes out as typed, and Shift is down
// again afterwards only if the user still holds it.
TEST_F(SwitcherTyperX11, LiftsHeldModifiersAndPressesBackOnlyThoseStillHeld)
{
    services.paste = [](const std::string& text, std::function<void()> done) {
        ADD_FAILURE() << "pasted " << text;
        done();
    };
    SwitcherTyper typer(*sender, services);
    const uint32_t shift = x(56), c = x(8);

    const struct {
        const char* name;
        const char* text;
        bool holdsShift;
        bool releasedMeanwhile;
        const char* sinkAfter; // the typed text, then the user's own c
    } cases[] = {
        {"still held", "ab", true, false, "abC"},
        // The Shift pressed back above and let go since must not swallow the typer's own Shift.
        {"not held", "B", false, false, "abCBc"},
        {"released meanwhile", "aB", true, true, "abCBcaBc"},
    };
    for (const auto& k : cases) {
        if (k.holdsShift)
            user->key(shift, true);
        XSync(desktop.display(), False);
        bool done = false;
        typer.type(k.text, 50, [&] { done = true; });
        if (k.releasedMeanwhile)
            user->key(shift, false);
        ASSERT_TRUE(test::spinUntil([&] { return done; })) << k.name;
        EXPECT_EQ(coreHolds(desktop.display(), shift), k.holdsShift && !k.releasedMeanwhile) << k.name;
        user->key(c, true);
        user->key(c, false);
        EXPECT_TRUE(desktop.sinkShows(k.sinkAfter)) << k.name << ": " << desktop.sinkText();
        if (k.holdsShift && !k.releasedMeanwhile)
            user->key(shift, false);
    }
}

// A click cancels the retyping halfway: the Shift the user still holds is down again, so the
// next key the user types is a capital.
TEST_F(SwitcherTyperX11, ACancelledRunPressesBackTheShiftTheUserHolds)
{
    SwitcherTyper typer(*sender, services);
    const uint32_t shift = x(56), c = x(8);

    user->key(shift, true);
    user->sync();
    bool done = false;
    typer.type("abcdef", 50, [&] { done = true; });
    ASSERT_TRUE(test::spinUntil([&] { return !desktop.sinkText().empty(); }));
    typer.cancel();
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    EXPECT_TRUE(coreHolds(desktop.display(), shift));
    user->key(c, true);
    user->key(c, false);
    user->key(shift, false);
    EXPECT_TRUE(test::spinUntil([&] { return desktop.sinkText().ends_with("C"); })) << desktop.sinkText();
}

// The user presses Shift halfway through the retyping: the keys after it still come out as
// typed, not as capitals.
TEST_F(SwitcherTyperX11, AShiftPressedHalfwayDoesNotJoinTheKeysAfterIt)
{
    SwitcherTyper typer(*sender, services);
    const uint32_t shift = x(56);

    bool done = false;
    typer.type("abcdef", 50, [&] { done = true; });
    ASSERT_TRUE(test::spinUntil([&] { return !desktop.sinkText().empty(); }));
    user->key(shift, true);
    user->sync();
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    user->key(shift, false);
    EXPECT_TRUE(desktop.sinkShows("abcdef")) << desktop.sinkText();
}
