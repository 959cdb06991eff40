/*
 * Drives the settings section that edits per-application switching rules and checks what ends up
 * in the rules. The section reads and writes a LayoutRules value through a binding over
 * RulesHolder, so a test acts on a picker, menu entry or button, then compares holder.rules and
 * asks the section again for its rows and menu. Running applications come from a simulated list,
 * and the file dialog is replaced by a callback. The last test puts the section in a styled window
 * to measure its pickers.
 */
#include "app/switcher/AppRulesSection.h"

#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "platform/windows/sim/SimApplicationList.h"
#include "tests/support/TempDir.h"

#include "tests/support/WidgetsOfType.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using lexora::AppRule;
using lexora::AppRulesSection;
using lexora::AppSwitchMode;
using lexora::LayoutRules;
using lexora::ReplaceMethod;
using platform::DesktopApp;
using platform::RunningApplication;

// Stands for the place where the rules are stored. The binding captures `this`, so a holder has to
// outlive the section that uses it and must not be moved; the tests declare it first.
struct RulesHolder {
    // The word lists are not empty, so a test notices an edit of the applications that writes the
    // rules back without them.
    LayoutRules rules{{"kek"}, {"ок"}, {"ыфв"}, {}};
    lexora::Binding<LayoutRules> binding()
    {
        return {[this] { return rules; }, [this](LayoutRules value) { rules = std::move(value); }};
    }
};

// Takes direct children only, so a setting row nested deeper would not count as a rule. Call it
// again after each change instead of keeping the pointers.
std::vector<orvane::SettingRow*> rows(const AppRulesSection& section)
{
    std::vector<orvane::SettingRow*> out;
    for (auto* row : test::widgetsOf<orvane::SettingRow>(section.ruleRows(), Qt::FindDirectChildrenOnly))
        out.push_back(row);
    return out;
}

QStringList menuTitles(AppRulesSection& section)
{
    QStringList out;
    for (QAction* action : section.runningAppsMenu()->actions())
        out << action->text();
    return out;
}

// The smallest entry the tests need. The application's identifier is not in the text: it comes
// from the file's name.
std::string desktopEntry(const std::string& name)
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n";
}

} // namespace

TEST(AppRulesSectionTest, OffersRunningApplicationsWithoutARuleByName)
{
    LayoutRules rules{{}, {}, {}, {AppRule{"org.gnome.Terminal", "Терминал", AppSwitchMode::manualOnly, {}}}};
    // One application per reason: the terminal has a rule already, the second has no identifier,
    // "lexora" is excluded by the third argument, and xterm has no name, so its identifier is
    // shown. The order ignores case: byte order would put "Zed" before "beta".
    const std::vector<RunningApplication> running = {
        {"org.gnome.Terminal", "Терминал", 10},
        {std::nullopt, "no-id", 11},
        {"lexora", "Lexora", 12},
        {"zed", "Zed", 13},
        {"beta-1", "beta", 14},
        {"beta-2", "Beta", 15},
        {"xterm", "", 16},
        {"alpha", "Alpha", 17},
    };
    auto offered = AppRulesSection::eligible(running, rules, {"lexora"});
    EXPECT_EQ(offered,
        (std::vector<DesktopApp>{
            {"alpha", "Alpha"}, {"beta-1", "beta"}, {"beta-2", "Beta"}, {"xterm", "xterm"}, {"zed", "Zed"}}));
    EXPECT_TRUE(AppRulesSection::eligible({}, rules, {}).empty());
}

TEST(AppRulesSectionTest, RowsEditAddAndRemoveRulesInPlace)
{
    RulesHolder holder;
    holder.rules.apps = {AppRule{"code", "Code", AppSwitchMode::manualOnly, ReplaceMethod::keys},
        AppRule{"kitty", "kitty", AppSwitchMode::off, ReplaceMethod::auto_}};
    platform::sim::SimApplicationList running;
    // The last application carries this process's own pid. The menu must leave it out although its
    // identifier is not a known one.
    running.applications = {
        {"code", "Code", 3}, {"gedit", "Текстовый редактор", 4}, {"own-window", "Lexora", int32_t(getpid())}};
    AppRulesSection section(holder.binding(), running);
    section.show();
    ASSERT_EQ(rows(section).size(), 2u);
    EXPECT_EQ(rows(section)[0]->titleLabel()->text(), "Code");
    EXPECT_EQ(menuTitles(section), QStringList{"Текстовый редактор"});

    // Mode and method are separate pickers: each keeps the other's value.
    auto pickers = test::widgetsOf<orvane::MenuPicker>(rows(section)[0]);
    ASSERT_EQ(pickers.size(), 2);
    EXPECT_EQ(pickers[0]->titles(), (QStringList{"Авто + вручную", "Только вручную", "Выключено"}));
    // Index 0 is "Авто + вручную", which is AppSwitchMode::full; the rule's method stays `keys`.
    pickers[0]->onChoose(0);
    EXPECT_EQ(holder.rules.apps[0], (AppRule{"code", "Code", AppSwitchMode::full, ReplaceMethod::keys}));
    // The pickers are looked up again because the edit above may have replaced the row's widgets.
    pickers = test::widgetsOf<orvane::MenuPicker>(rows(section)[0]);
    pickers[1]->onChoose(3);
    EXPECT_EQ(holder.rules.apps[0], (AppRule{"code", "Code", AppSwitchMode::full, ReplaceMethod::clipboard}));

    // Only gedit is left in the menu, so the first action is its own. Its new rule goes to the end
    // with the careful defaults: manual only, automatic method.
    section.runningAppsMenu()->actions().front()->trigger();
    ASSERT_EQ(holder.rules.apps.size(), 3u);
    EXPECT_EQ(holder.rules.apps.back(),
        (AppRule{"gedit", "Текстовый редактор", AppSwitchMode::manualOnly, ReplaceMethod::auto_}));
    EXPECT_TRUE(menuTitles(section).isEmpty()) << "an application leaves the menu once it has a rule";
    EXPECT_EQ(rows(section).size(), 3u);

    // Row 1 is kitty. Once it is gone, gedit moves from index 2 to 1, which shows that the right
    // rule was removed.
    QTest::mouseClick(rows(section)[1]->findChild<QToolButton*>("removeRule"), Qt::LeftButton);
    EXPECT_EQ(holder.rules.apps.size(), 2u);
    EXPECT_EQ(holder.rules.apps[1].bundleID, "gedit");
    EXPECT_EQ(holder.rules.neverWords, std::vector<std::string>{"kek"});

    // Only the applications go back to their defaults; the learned words must survive.
    section.restoreDefaults();
    EXPECT_EQ(holder.rules.apps, LayoutRules::defaultApps());
    EXPECT_EQ(holder.rules.learnedWords, std::vector<std::string>{"ыфв"});
    EXPECT_EQ(rows(section).size(), LayoutRules::defaultApps().size());
}

TEST(AppRulesSectionTest, APickedDesktopEntrySetsARule)
{
    test::TempDir dir;
    auto code = dir.write("code.desktop", desktopEntry("Visual Studio Code"));
    auto dotted = dir.write("org.example.Editor.app.desktop", desktopEntry("Editor.app"));
    auto notEntry = dir.write("notes.desktop", "just text\n");
    RulesHolder holder;
    holder.rules.apps = {AppRule{"code", "Old name", AppSwitchMode::off, ReplaceMethod::keys},
        AppRule{"kitty", "kitty", AppSwitchMode::off, ReplaceMethod::auto_}};
    // The chooser captures this by reference, so each pickApp() returns what the test assigned
    // last.
    std::optional<std::filesystem::path> chosen;
    platform::sim::SimApplicationList running;
    AppRulesSection section(holder.binding(), running, [&](QWidget*) { return chosen; });

    auto before = holder.rules;
    // A cancelled dialog, a file that is no desktop entry and a file that does not exist must all
    // leave the rules as they were.
    for (auto nothing : {std::optional<std::filesystem::path>(), std::optional(notEntry),
             std::optional(dir / "missing.desktop")}) {
        chosen = nothing;
        section.pickApp();
        EXPECT_EQ(holder.rules, before);
    }

    chosen = code;
    section.pickApp();
    // The rule keeps its place at the front, but its name, mode and method are all set anew: off
    // becomes manualOnly, keys becomes auto_.
    EXPECT_EQ(holder.rules.apps.front(),
        (AppRule{"code", "Visual Studio Code", AppSwitchMode::manualOnly, ReplaceMethod::auto_}))
        << "an existing rule is reset where it stands";

    chosen = dotted;
    section.pickApp();
    ASSERT_EQ(holder.rules.apps.size(), 3u);
    EXPECT_EQ(holder.rules.apps.back().bundleID, "org.example.Editor.app");
    EXPECT_EQ(holder.rules.apps.back().name, "Editor.app") << "only the file's suffix is removed";
}

// A rule's pickers show their whole titles when the row has room for them, in the settings
// window's style; a screen reader hears each with its application.
TEST(AppRulesSectionTest, PickersShowTheirWholeTitleWhereTheRowHasRoom)
{
    RulesHolder holder;
    holder.rules.apps = {AppRule{"org.gnome.Terminal", "Терминал", AppSwitchMode::manualOnly, ReplaceMethod::clipboard},
        AppRule{"code", "Visual Studio Code", AppSwitchMode::full, ReplaceMethod::unicode}};
    platform::sim::SimApplicationList running;
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    // The layout hands the section to the window, which deletes it. The holder and the list are
    // declared before the window and so outlive both.
    auto* section = new AppRulesSection(holder.binding(), running);
    box->addWidget(section);
    orvane::SettingsStyle::applyTo(&window);
    window.resize(640, 400);
    window.show();
    // The layout and style take effect only once events are processed; widths read earlier would
    // mean nothing.
    QApplication::processEvents();
    for (orvane::SettingRow* row : rows(*section)) {
        SCOPED_TRACE(row->titleLabel()->text().toStdString());
        // Makes sure that the row really has room; in a narrow row a shortened title would be no
        // failure.
        ASSERT_GE(row->width(), 580);
        auto pickers = test::widgetsOf<orvane::MenuPicker>(row);
        ASSERT_EQ(pickers.size(), 2);
        for (orvane::MenuPicker* picker : pickers) {
            EXPECT_FALSE(picker->isElided())
                << picker->text().toStdString() << " cut to " << picker->width() << " of " << picker->sizeHint().width();
            // For the first row's mode this gives "Только вручную для «Терминал»".
            EXPECT_EQ(picker->accessibleName(), picker->text() + " для «" + row->titleLabel()->text() + "»");
        }
    }
}
