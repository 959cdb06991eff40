// gtest and Qt before Xlib: Xlib's None and KeyPress macros break their headers.
#include "tests/support/MainLoopFixture.h"
#include "tests/support/Requirement.h"
#include <gtest/gtest.h>

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/HotkeyField.h"
#include "app/hotkeys/HotkeyRecorder.h"
#include "app/hotkeys/HotkeysStore.h"
#include "app/hotkeys/KeymapKeyNames.h"
#include "core/hotkeys/KeyNames.h"
#include "platform/hotkeys/sim/SimHotkeyRegistrar.h"
#include "platform/input_sources/XkbKeyboardSources.h"
#include "tests/app/stores/StoreTesting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPixmap>

#include "tests/support/XvfbServer.h"

#include <algorithm>
#include <cstdlib>

using namespace lexora;

namespace {

constexpr int64_t kAKey = 0, kZKey = 6, kQKey = 12, kWKey = 13, kSKey = 1, kSemicolonKey = 41;

class KeymapKeyNamesTest : public test::MainLoopTest {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(server.display(), "Xvfb is not available");
        ASSERT_TRUE(setKeymap("fr"));
        sources = platform::XkbKeyboardSources::open(server.name());
        ASSERT_TRUE(sources);
    }

    // The server keeps the keymap while the fixture's connection stays open.
    bool setKeymap(const std::string& layouts, const std::string& variants = {})
    {
        std::string command = "setxkbmap -display " + server.name() + " -layout " + layouts;
        if (!variants.empty())
            command += " -variant " + variants;
        return std::system(command.c_str()) == 0;
    }

    // The letters of the keys A, Z, Q, W, S and ; on a US keyboard, as hotkeys show them.
    static std::string letters()
    {
        std::string names;
        for (int64_t key : {kAKey, kZKey, kQKey, kWKey, kSKey, kSemicolonKey})
            names += KeyNames::keyName(key);
        return names;
    }

    test::XvfbServer server;
    std::unique_ptr<platform::XkbKeyboardSources> sources;
};

// The darkest greys of a cap's last letter: its body, and the marks above it across a gap
// (ground when none are drawn).
struct LastLetterInk {
    int ground = 0;
    int body = 255;
    int marks = 255;
};

LastLetterInk lastLetterInk(const QImage& image, const QRect& area)
{
    auto grey = [&](int x, int y) { return qGray(image.pixel(x, y)); };
    LastLetterInk ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink.ground = std::max(ink.ground, grey(x, y));
    const int inked = ink.ground - 24;
    auto columnInked = [&](int x) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (grey(x, y) < inked)
                return true;
        return false;
    };
    int right = area.right();
    while (right >= area.left() && !columnInked(right))
        --right;
    int left = right;
    while (left > area.left() && columnInked(left - 1))
        --left;
    auto rowDarkest = [&](int y) {
        int darkest = 255;
        for (int x = left; x <= right; ++x)
            darkest = std::min(darkest, grey(x, y));
        return darkest;
    };
    int y = area.bottom();
    while (y >= area.top() && rowDarkest(y) >= inked)
        --y;
    for (; y >= area.top() && rowDarkest(y) < inked; --y)
        ink.body = std::min(ink.body, rowDarkest(y));
    ink.marks = ink.ground;
    for (; y >= area.top(); --y)
        ink.marks = std::min(ink.marks, rowDarkest(y));
    return ink;
}

// What a hotkey field is made from, with Ctrl+; bound to the emoji picker.
struct EmojiHotkey {
    test::StorageFixture storage;
    HotkeysStore store{*storage.storage};
    platform::sim::SimHotkeyRegistrar registrar;
    HotkeyCenter center{registrar};
    HotkeyRecorder recorder{store, center, [] { return true; }};
    const HotkeyTarget target = HotkeyTarget::emoji();

    EmojiHotkey()
    {
        HotkeyBindings bindings;
        bindings.map[target.key()] = {Hotkey::combo(kSemicolonKey, HotkeyModifiers{HotkeyModifiers::command})};
        store.bindings.set(bindings);
    }
};

} // namespace

TEST_F(KeymapKeyNamesTest, KeysAreNamedByTheServersLatinLayoutAndFollowItsChanges)
{
    {
        KeymapKeyNames names(*sources);
        EXPECT_EQ(letters(), "QWAZSM");
        EXPECT_EQ(KeyNames::display(Hotkey::combo(kAKey, HotkeyModifiers{HotkeyModifiers::command})), "Ctrl+Q");

        const struct {
            const char* layouts;
            const char* variants;
            const char* letters;
        } cases[] = {
            {"de", "", "AYQWSÖ"}, // a letter of its own, not the O it looks like
            {"us", "dvorak", "A;',OS"},
            {"ru,fr", "", "QWAZSM"}, // the Cyrillic group is skipped
            {"us", "", "AZQWS;"},
        };
        for (const auto& c : cases) {
            ASSERT_TRUE(setKeymap(c.layouts, c.variants));
            // The change reaches the sources' connection as the server sends it.
            EXPECT_TRUE(loop.runUntil([&] {
                sources->dispatch();
                return letters() == c.letters;
            })) << c.layouts << " " << c.variants << ": " << letters();
        }
        ASSERT_TRUE(setKeymap("fr"));
        ASSERT_TRUE(loop.runUntil([&] {
            sources->dispatch();
            return letters() == "QWAZSM";
        }));
    }
    EXPECT_EQ(letters(), "AZQWS;") << "the US names return with the sources gone";
}

TEST_F(KeymapKeyNamesTest, AnOpenHotkeyFieldRenamesItsKeysWhenTheKeymapChanges)
{
    EmojiHotkey hotkey;

    KeymapKeyNames names(*sources);
    HotkeyField field(hotkey.target, hotkey.store, hotkey.recorder, hotkey.center);
    auto shown = [&field] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* title = field.findChild<QLabel*>("hotkeyChipTitle");
        return title ? title->text().toStdString() : std::string("<no chip>");
    };
    EXPECT_EQ(shown(), "Ctrl+M");

    ASSERT_TRUE(setKeymap("de"));
    EXPECT_TRUE(loop.runUntil([&] {
        sources->dispatch();
        return shown() == "Ctrl+Ö";
    })) << shown();
}

// The dots of «Ö» rise above the font's ascent; the chip once cut them to a grey sliver.
TEST_F(KeymapKeyNamesTest, TheDotsOfAnUmlautOnAHotkeyChipAreAsDarkAsItsLetter)
{
    EmojiHotkey hotkey;

    KeymapKeyNames names(*sources);
    ASSERT_TRUE(setKeymap("de"));
    ASSERT_TRUE(loop.runUntil([&] {
        sources->dispatch();
        return KeyNames::keyName(kSemicolonKey) == "Ö";
    }));

    // The desktop's font at the sizes desktops use; at some the dots rise above the ascent.
    struct RestoredFont {
        QFont font = QApplication::font();
        ~RestoredFont() { QApplication::setFont(font); }
    } desktop;
    for (int pixelSize : {10, 11, 12, 13, 14, 15, 16}) {
        SCOPED_TRACE(pixelSize);
        QFont font = desktop.font;
        font.setPixelSize(pixelSize);
        QApplication::setFont(font);
        HotkeyField field(hotkey.target, hotkey.store, hotkey.recorder, hotkey.center);
        field.show();
        auto* title = field.findChild<QLabel*>("hotkeyChipTitle");
        ASSERT_TRUE(title);
        ASSERT_EQ(title->text().toStdString(), "Ctrl+Ö");
        auto* chip = title->parentWidget();
        chip->layout()->activate();
        // The whole height inside the chip's border: whatever the label cuts off stays ground.
        const QRect area(title->x(), 1, title->width(), chip->height() - 2);
        const LastLetterInk ink = lastLetterInk(chip->grab().toImage(), area);
        ASSERT_LT(ink.body, ink.ground - 100) << "no letter found";
        // Small sizes draw a dot less than a pixel high a little lighter, never as a sliver.
        EXPECT_GE(ink.ground - ink.marks, (ink.ground - ink.body) / 2)
            << "ground " << ink.ground << ", letter " << ink.body << ", dots " << ink.marks;
    }
}
