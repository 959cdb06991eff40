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

#include <QCoreApplication>
#include <QLabel>

#include "tests/support/XvfbServer.h"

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
    test::StorageFixture storage;
    HotkeysStore store{*storage.storage};
    platform::sim::SimHotkeyRegistrar registrar;
    HotkeyCenter center{registrar};
    HotkeyRecorder recorder{store, center, [] { return true; }};
    const HotkeyTarget target = HotkeyTarget::emoji();
    HotkeyBindings bindings;
    bindings.map[target.key()] = {Hotkey::combo(kSemicolonKey, HotkeyModifiers{HotkeyModifiers::command})};
    store.bindings.set(bindings);

    KeymapKeyNames names(*sources);
    HotkeyField field(target, store, recorder, center);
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
