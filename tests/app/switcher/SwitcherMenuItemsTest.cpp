/*
 * Checks the switcher's group of menu rows at two levels: as plain items from
 * SwitcherMenuItems::items, and as actions placed in a real QMenu by install. The module supplies
 * the state, with an engine that does nothing, and the tests change it through setEnabled, pause,
 * updateSecureInput and recordCorrection. The item tests turn the rows into strings with lines()
 * and press them by title with trigger(). The QMenu tests also pin when the rows may change: at
 * once while the menu is closed, but not while it is open.
 */
#include "app/switcher/SwitcherMenuItems.h"

#include "app/switcher/SwitcherModule.h"
#include "tests/app/stores/StoreTesting.h"
#include "tests/support/MainLoopFixture.h"

#include <QAccessible>
#include <QMenu>
#include <gtest/gtest.h>

using namespace lexora;
using namespace std::chrono_literals;

namespace {

// Starting succeeds, so the module can be on without any keyboard work. makeFixer has no fixer to
// return a reference to, so a test that reached it would end the whole process.
struct IdleEngine final : SwitcherModule::RunningSwitcher {
    bool start() override { return true; }
    void stop() override { }
    void updateGate() override { }
    void dropFixer() override { }
    const LayoutFixer& makeFixer() override { std::abort(); }
    void manualConvert(ManualScope) override { }
    bool undoLast(bool) override { return false; }
};

class SwitcherMenuItemsTest : public test::MainLoopTest {
protected:
    // The module gets a raw storage pointer and a callback reading secureOwner, so both fields
    // must outlive it. A test changes secureOwner first and then calls updateSecureInput to have
    // the module look again.
    std::unique_ptr<SwitcherModule> makeModule()
    {
        SwitcherModule::Services services;
        services.storage = fixture.storage.get();
        services.makeSwitcher = [](SwitcherModule&) { return std::make_unique<IdleEngine>(); };
        services.secureInputOwner = [this] { return secureOwner; };
        return std::make_unique<SwitcherModule>(std::move(services));
    }

    // The group as lines: "---", "[x] title", "[ ] title", "> title: a | b", "(title)" for text.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto& item : menu.items(loop.wallNow())) {
            using Kind = SwitcherMenuItems::Item::Kind;
            switch (item.kind) {
            case Kind::separator:
                out.push_back("---");
                break;
            case Kind::text:
                out.push_back("(" + item.title + ")");
                break;
            case Kind::check:
                out.push_back((item.checked ? "[x] " : "[ ] ") + item.title);
                break;
            case Kind::button:
                out.push_back(item.title);
                break;
            case Kind::submenu: {
                std::string line = "> " + item.title + ":";
                // The bar follows every title, the last one included, which is why kPause ends in
                // "|".
                for (const auto& sub : item.submenu)
                    line += " " + sub.title + " |";
                out.push_back(line);
                break;
            }
            }
        }
        return out;
    }
    // Looks for the title among the items as they stand now, in each item first and then in its
    // submenu, and runs the first match. FAIL leaves only this helper: the calling test goes on
    // with the failure recorded.
    void trigger(const std::string& title)
    {
        for (const auto& item : menu.items(loop.wallNow())) {
            if (item.title == title)
                return item.action();
            for (const auto& sub : item.submenu)
                if (sub.title == title)
                    return sub.action();
        }
        FAIL() << "no item " << title;
    }

    // The order matters: the menu refers to the module, and the module to the storage and
    // secureOwner. Members are destroyed in reverse, so each goes before what it uses.
    test::StorageFixture fixture;
    std::optional<std::string> secureOwner;
    std::unique_ptr<SwitcherModule> module = makeModule();
    SwitcherMenuItems menu{*module};
};

const std::string kPause = "> Пауза автоисправления: 15 минут | 1 час | До перезапуска Lexora |";
const std::string kResume = "▶︎ Продолжить автоисправление";

} // namespace

TEST_F(SwitcherMenuItemsTest, ShowsNothingWhileTheSwitcherIsOff)
{
    // A recorded correction alone must not bring the group out while the module is off.
    module->recordCorrection("a", "ф");
    EXPECT_TRUE(lines().empty());
}

TEST_F(SwitcherMenuItemsTest, ShowsTheSwitchThePauseAndTheLinesOfTheModuleState)
{
    module->setEnabled(true);
    EXPECT_EQ(lines(), (std::vector<std::string>{"---", "[x] Автоисправление раскладки", kPause}));

    // An empty owner means secure input is on but nobody can be named, so the row has no
    // parentheses. No value at all would mean it is off.
    secureOwner = "";
    module->updateSecureInput();
    // Both sides end in a space, as when a word is finished, and the row shows them without it.
    module->recordCorrection("ghbdtn ", "привет ");
    EXPECT_EQ(lines(),
        (std::vector<std::string>{"---", "(🔒 Защищённый ввод — раскладка не исправляется)",
            "[x] Автоисправление раскладки", kPause, "(Последнее: ghbdtn → привет)"}));

    secureOwner = "Пароли";
    module->updateSecureInput();
    EXPECT_EQ(lines()[1], "(🔒 Защищённый ввод (Пароли) — раскладка не исправляется)");

    // With autocorrection off there is nothing to pause, so the pause row goes; the secure input
    // and last correction rows stay.
    trigger("Автоисправление раскладки");
    EXPECT_FALSE(module->settings().autoEnabled);
    EXPECT_EQ(lines(),
        (std::vector<std::string>{"---", "(🔒 Защищённый ввод (Пароли) — раскладка не исправляется)",
            "[ ] Автоисправление раскладки", "(Последнее: ghbdtn → привет)"}));
}

TEST_F(SwitcherMenuItemsTest, APauseTurnsThePauseMenuIntoResumeUntilItEnds)
{
    module->setEnabled(true);
    trigger("15 минут");
    EXPECT_EQ(lines().back(), kResume);
    // The pause is over at exactly 15 minutes, not a moment later.
    loop.advance(15min);
    EXPECT_EQ(lines().back(), kPause);

    trigger("До перезапуска Lexora");
    // Two days pass to show that the open-ended pause has no time limit; here the resume row ends
    // it.
    loop.advance(48h);
    EXPECT_EQ(lines().back(), kResume);
    trigger(kResume);
    EXPECT_EQ(module->pausedUntil(), std::nullopt);
}

TEST_F(SwitcherMenuItemsTest, KeepsItsGroupInTheMenuAfterTheOtherItems)
{
    QMenu tray;
    tray.addAction("Панель");
    QAction* settings = tray.addAction("Настройки…");
    menu.install(&tray, settings);
    // Installing while the module is off adds no rows, not even the separator.
    EXPECT_EQ(tray.actions().size(), 2);

    module->setEnabled(true);
    QStringList titles;
    for (QAction* action : tray.actions())
        titles << (action->isSeparator() ? "---" : action->text());
    // The group goes right before the action given to install, so the settings row stays last.
    EXPECT_EQ(titles,
        (QStringList{"Панель", "---", "Автоисправление раскладки", "Пауза автоисправления", "Настройки…"}));

    module->pause(15);
    // The signal is sent by hand to play the menu opening. Row 3 is the pause row's place, after
    // "Панель", the separator and the switch.
    Q_EMIT tray.aboutToShow();
    EXPECT_EQ(tray.actions()[3]->text(), QString::fromStdString(kResume));
    module->setEnabled(false);
    EXPECT_EQ(tray.actions().size(), 2);
}

TEST_F(SwitcherMenuItemsTest, AnOpenMenuKeepsItsRowsUntilItOpensAgain)
{
    QMenu tray;
    QAction* settings = tray.addAction("Настройки…");
    menu.install(&tray, settings);
    module->setEnabled(true);
    tray.popup({0, 0});
    ASSERT_TRUE(tray.isVisible());
    // The list holds action pointers, so the comparison below would also fail if the rows were
    // rebuilt with the same titles.
    const auto open = tray.actions();

    secureOwner = "Пароли";
    module->updateSecureInput();
    EXPECT_EQ(tray.actions(), open) << "no row may push the others while the menu is open";

    tray.hide();
    tray.popup({0, 0});
    // Reopening adds exactly one row, at index 1, between the separator and the switch.
    ASSERT_EQ(tray.actions().size(), open.size() + 1);
    EXPECT_EQ(tray.actions()[1]->text(),
        QString::fromStdString("🔒 Защищённый ввод (Пароли) — раскладка не исправляется"));

    // The group leaves the menu before the menu goes.
    tray.hide();
    module->setEnabled(false);
}

// "&" in a name or a correction is a character, not the mark of a key letter: the row reads as
// the text was typed, to the eye and to a screen reader.
TEST_F(SwitcherMenuItemsTest, TheUsersWordsShowUnchangedInTheMenu)
{
    QMenu tray;
    QAction* settings = tray.addAction("Настройки…");
    menu.install(&tray, settings);
    module->setEnabled(true);
    secureOwner = "AT&T Пароли";
    module->updateSecureInput();
    module->recordCorrection("К?В ", "R&D ");
    tray.popup({0, 0});
    ASSERT_TRUE(tray.isVisible());

    QStringList shown;
    // The names are read as a screen reader gets them, because an action's own text may carry
    // marks that escape "&".
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&tray);
    ASSERT_TRUE(accessible);
    for (int i = 0; i < accessible->childCount(); ++i)
        shown << accessible->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(shown.contains("🔒 Защищённый ввод (AT&T Пароли) — раскладка не исправляется"))
        << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains("Последнее: К?В → R&D")) << shown.join(" | ").toStdString();
    // Where the platform has mnemonics, a bare "AT&T" would yield Alt+T and "R&D" Alt+D, so an
    // empty result shows that "&" was escaped.
    for (QAction* action : tray.actions())
        EXPECT_TRUE(action->shortcut().isEmpty() && QKeySequence::mnemonic(action->text()).isEmpty())
            << action->text().toStdString();
    tray.hide();
    module->setEnabled(false);
}
