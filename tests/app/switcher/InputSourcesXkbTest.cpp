/*
 * Runs InputSources on a real X server instead of the simulated system. The keymap is loaded with
 * setxkbmap, then read, composed from and switched through XkbKeyboardSources.
 */
#include "app/switcher/InputSources.h"

#include "platform/input_sources/XkbKeyboardSources.h"
#include "tests/support/MainLoopFixture.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace lexora;

namespace {

// The ids under which the X groups us, ru and us(intl) are listed.
constexpr const char* kUS = "com.apple.keylayout.US";
constexpr const char* kIntl = "com.apple.keylayout.USInternational-PC";
constexpr const char* kRussianPC = "com.apple.keylayout.RussianWin";

class InputSourcesXkbTest : public test::MainLoopTest { };

} // namespace

// The user's keymap on a private server: layouts read through libxkbcommon, dead keys composed,
// and a select that the server confirms.
TEST_F(InputSourcesXkbTest, ReadsComposesAndSelectsOnTheLiveKeymap)
{
    // Declared first so that it outlives the keyboard sources opened on it.
    test::XvfbServer server;
    LEXORA_REQUIRE(server.display(), "Xvfb is not available");
    // The variants pair with the layouts by position: the first two are empty, so only the third,
    // us, becomes intl. It has to run before the sources are opened and refreshed, so that the
    // first read finds all three groups.
    std::string command = "setxkbmap -display " + server.name() + " -layout us,ru,us -variant ,,intl";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto system = platform::XkbKeyboardSources::open(server.name());
    ASSERT_TRUE(system);
    InputSources sources(*system);
    sources.refresh();

    ASSERT_EQ(sources.layouts().size(), 3u);
    EXPECT_EQ(sources.currentID(), kUS);
    auto russian = sources.layout(kRussianPC);
    ASSERT_TRUE(russian);
    EXPECT_EQ(*russian->entry(0, false), "ф");
    EXPECT_EQ(*russian->entry(50, true), "Ё");
    // The reverse lookup, from text to the stroke that types it.
    EXPECT_EQ(russian->stroke("ё"), (KeyStroke{50, false, false}));
    EXPECT_TRUE(russian->deadKeys().empty());

    // The international layout's quote is a dead acute: alone it types the accent.
    auto intl = sources.layout(kIntl);
    ASSERT_TRUE(intl);
    EXPECT_TRUE(intl->isDeadKey({39, false, false}));
    EXPECT_TRUE(sources.allDeadKeys().contains(KeyStroke{39, false, false}));
    EXPECT_EQ(sources.compose({39, false, false}, {14, false, false}, kIntl), "é");
    // The same strokes give nothing under plain US, where the quote is an ordinary key.
    EXPECT_EQ(sources.compose({39, false, false}, {14, false, false}, kUS), std::nullopt);

    std::optional<bool> selected;
    sources.select(kRussianPC, [&](bool done) { selected = done; });
    // As long as both series of select() can take, so the answer is in by now, whether success or
    // failure.
    loop.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(selected, true);
    EXPECT_EQ(sources.currentID(), kRussianPC);
    EXPECT_EQ(sources.currentSourceID(), kRussianPC);
}
