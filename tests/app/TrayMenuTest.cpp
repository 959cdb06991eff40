/*
 * Drives the tray menu against a model over an in-memory database, with simulated permissions,
 * defaults and window opener, and compares the rows a user would see. Changes go in through the
 * model's history, or through the permission states followed by a refresh, and come out as the
 * text, visibility and enabled state of rows. Clicks are imitated by triggering actions or
 * emitting the tray icon's signal, and their effect is read back from the recorded calls and
 * windows.
 */
#include "app/TrayMenu.h"

#include "app/runtime/AppModel.h"
#include "kit/updates/Updates.h"
#include "platform/defaults/sim/MemoryUserDefaults.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "tests/support/RecordingWindowOpener.h"

#include <QScreen>
#include <gtest/gtest.h>

using namespace lexora;

namespace {

struct MenuRow {
    std::string text;
    bool enabled = true;
    bool operator==(const MenuRow&) const = default;
};

// Lists the visible actions in menu order. Hidden ones are skipped, so a row that disappears
// shifts the indices after it; a separator becomes "—" whatever its own text.
std::vector<MenuRow> rows(QMenu& menu)
{
    std::vector<MenuRow> result;
    for (QAction* action : menu.actions()) {
        if (!action->isVisible())
            continue;
        result.push_back({action->isSeparator() ? "—" : action->text().toStdString(), action->isEnabled()});
    }
    return result;
}

// Finds an action by its exact text, hidden ones included, and returns null when none matches. The
// tests use the result directly, so a label changed in the menu has to change here too.
QAction* row(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

class TrayMenuTest : public testing::Test {
protected:
    // The body runs after the members are built, so the model and the tray exist before the
    // simulated access is installed. One denied permission is enough for the permissions row to
    // show.
    TrayMenuTest()
    {
        access.states[platform::Privacy::accessibility] = platform::PrivacyState::granted;
        access.states[platform::Privacy::inputMonitoring] = platform::PrivacyState::denied;
        platform::installPrivacyAccess(&access);
    }
    // Takes the simulated access out while it still exists: the destructor body runs before the
    // members are destroyed.
    ~TrayMenuTest() override { platform::installPrivacyAccess(nullptr); }

    platform::sim::SimPrivacyAccess access;
    AppModel model{std::make_unique<Storage>(AppDatabase::inMemory(), std::nullopt)};
    test::RecordingWindowOpener windows;
    platform::sim::MemoryUserDefaults defaults;
    orvane::Updates updates{[this] {
        orvane::Updates::Environment environment;
        environment.defaults = &defaults;
        return environment;
    }()};
    std::vector<std::string> calls;
    // Declared last because it is built from the model, the windows and the updater, and its
    // callbacks write to the calls list.
    TrayMenu tray{model, windows, updates,
        {[this] { calls.push_back("panel"); }, [this] { calls.push_back("emoji"); },
            [this] { calls.push_back("last result"); }, [this] { calls.push_back("quit"); }}};
};

} // namespace

TEST_F(TrayMenuTest, RowsFollowTheLastResultAndThePermissions)
{
    // The new action goes in front of the anchor, which puts it at index 3: after the last result
    // and before the first separator.
    tray.menu().insertAction(tray.switcherAnchor(), new QAction("Раскладка: вкл.", &tray.menu()));
    // An updater without a feed: its update row is off.
    std::vector<MenuRow> expected
        = {{"Панель действий"}, {"Эмодзи"}, {"Последний результат ИИ", false}, {"Раскладка: вкл."}, {"—"},
            {"Настройки…"}, {rows(tray.menu())[6].text}, {rows(tray.menu())[7].text, false},
            {"⚠️ Выдать разрешения…"}, {"—"}, {"Выйти из Lexora"}};
    // The texts at 6 and 7 were copied from the menu itself, so for these two rows only the place
    // and the enabled state are checked.
    EXPECT_EQ(rows(tray.menu()), expected);

    model.history.lastResult.set(PanelHistoryStore::LastResult{"Перевести", "Hello", false});
    access.states[platform::Privacy::inputMonitoring] = platform::PrivacyState::granted;
    model.permissions.refresh();
    expected[2].enabled = true;
    // Index 8 is the permissions row, which goes once both permissions are granted; the separator
    // behind it moves up from 9 to 8.
    expected.erase(expected.begin() + 8);
    EXPECT_EQ(rows(tray.menu()), expected);
}

TEST_F(TrayMenuTest, RowsCallTheirEntries)
{
    model.history.lastResult.set(PanelHistoryStore::LastResult{"Перевести", "Hello", false});
    for (const char* text : {"Панель действий", "Эмодзи", "Последний результат ИИ", "Выйти из Lexora"})
        row(tray.menu(), text)->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"panel", "emoji", "last result", "quit"}));

    row(tray.menu(), "Настройки…")->trigger();
    row(tray.menu(), "⚠️ Выдать разрешения…")->trigger();
    EXPECT_EQ(windows.settings,
        (std::vector<std::optional<SettingsSection>>{std::nullopt, SettingsSection::permissions}));
}

TEST_F(TrayMenuTest, ALeftClickOpensTheMenu)
{
    Q_EMIT tray.icon().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(tray.menu().isVisible());
    tray.menu().hide();
    // The menu was hidden just before, so a visible menu after this could only come from the
    // double click.
    Q_EMIT tray.icon().activated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(tray.menu().isVisible());
}

TEST_F(TrayMenuTest, AnOpenMenuKeepsItsRowsUntilItOpensAgain)
{
    tray.menu().popup({0, 0});
    ASSERT_TRUE(tray.menu().isVisible());
    const auto open = rows(tray.menu());

    model.history.lastResult.set(PanelHistoryStore::LastResult{"Перевести", "Hello", false});
    access.states[platform::Privacy::inputMonitoring] = platform::PrivacyState::granted;
    model.permissions.refresh();
    EXPECT_EQ(rows(tray.menu()), open);

    tray.menu().hide();
    tray.menu().popup({0, 0});
    EXPECT_EQ(rows(tray.menu()).size(), open.size() - 1) << "the permissions row goes as the menu opens";
    EXPECT_TRUE(row(tray.menu(), "Последний результат ИИ")->isEnabled());
}

TEST_F(TrayMenuTest, RowsTooLongForTheScreenAreCutShort)
{
    // 60 repeats of 26 characters plus the 11 of the prefix make 1571, meant to be wider than the
    // screen.
    const QString full = "Последнее: " + QString("очень длинное исправление ").repeated(60);
    auto* added = new QAction(full, &tray.menu());
    tray.menu().insertAction(tray.switcherAnchor(), added);
    tray.menu().popup({0, 0});
    const int screenWidth = tray.menu().screen()->availableGeometry().width();
    EXPECT_LE(tray.menu().width(), screenWidth);
    EXPECT_TRUE(added->text().contains(QChar(0x2026))) << added->text().toStdString();
    // The tooltip keeps the whole text, so nothing is lost by the cut.
    EXPECT_EQ(added->toolTip(), full);

    // A new text is cut afresh; a short one is shown whole.
    added->setText("Последнее: ghbdtn → привет");
    EXPECT_EQ(added->text(), "Последнее: ghbdtn → привет");
    // QAction falls back to its own text when no tooltip is set, so both results mean the long one
    // is gone.
    EXPECT_TRUE(added->toolTip().isEmpty() || added->toolTip() == added->text());
    EXPECT_EQ(row(tray.menu(), "Панель действий")->text(), "Панель действий");
}
