#include "tests/platform_x11/AtspiTree.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "app/stores/Storage.h"
#include "app/switcher/SwitcherModule.h"
#include "base/Json.h"
#include "core/layout/SwitcherSettings.h"
#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Requirement.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// X key code of the server's default keymap.
constexpr unsigned kA = 38;

// The sidebar's sections, as it names them.
const char* const kSections[] = {"Общие", "Панель", "Горячие клавиши", "Разрешения", "О программе", "ИИ",
    "Действия", "Сниппеты", "Эмодзи", "Раскладка", "Перевод", "Валюты"};

// The switcher page's tabs, as it names them.
const char* const kSwitcherTabs[] = {"Основное", "Автоисправление", "Приложения", "Слова"};

// "role at x,y" of each shown object a screen reader can focus that has no name.
std::vector<std::string> unnamedControls(pid_t program)
{
    std::vector<std::string> unnamed;
    test::findAtspi(test::atspiApplication(program), [&](const test::AtspiObject& object) {
        if (object.isShowing() && object.isFocusable() && object.name().empty()) {
            const auto place = object.extents();
            unnamed.push_back(object.role() + " at " + std::to_string(place.x) + "," + std::to_string(place.y)
                + " " + std::to_string(place.width) + "×" + std::to_string(place.height));
        }
        return false;
    });
    return unnamed;
}

// Each name that two or more shown objects a screen reader can focus share, with their count.
std::map<std::string, int> sharedNames(pid_t program)
{
    std::map<std::string, int> counts;
    test::findAtspi(test::atspiApplication(program), [&](const test::AtspiObject& object) {
        if (object.isShowing() && object.isFocusable() && !object.name().empty())
            ++counts[object.name()];
        return false;
    });
    std::erase_if(counts, [](const auto& entry) { return entry.second < 2; });
    return counts;
}

// The switcher's tabs as a screen reader hears them: "role: name" of each child of the shown page
// tab list, with " (selected)" after the current one.
std::vector<std::string> heardTabs(pid_t program)
{
    test::AtspiObject list = test::findAtspi(test::atspiApplication(program),
        [](const test::AtspiObject& object) { return object.role() == "page tab list" && object.isShowing(); });
    std::vector<std::string> heard;
    if (!list)
        return heard;
    for (const test::AtspiObject& tab : list.children())
        heard.push_back(tab.role() + ": " + tab.name() + (tab.isSelected() ? " (selected)" : ""));
    return heard;
}

// What heardTabs gives with the tab at `current` chosen.
std::vector<std::string> tabsWithCurrent(size_t current)
{
    std::vector<std::string> heard;
    for (size_t i = 0; i < std::size(kSwitcherTabs); ++i)
        heard.push_back(std::string("page tab: ") + kSwitcherTabs[i] + (i == current ? " (selected)" : ""));
    return heard;
}

class SettingsScreenReaderX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
        // The switcher on and warning, so that its tabs show every control they have: the sound
        // switch of the warning, the rules of the applications it knows with their «⊖».
        desktop.prepareDatabase([](lexora::Storage& storage) {
            lexora::SwitcherSettings settings;
            settings.autoAction = lexora::AutoAction::warn;
            storage.saveSetting(lexora::SwitcherModule::kEnabledKey, "1");
            storage.saveSetting(lexora::SwitcherModule::kSettingsKey, settings.toJson().dump());
        });
        // Qt shows its widgets over AT-SPI only when asked, as a screen reader's session does.
        program = std::make_unique<test::LexoraProcess>(desktop, service.url(), std::vector<std::string>{},
            test::Environment{{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
        // Without a key the launch opens the settings.
        ASSERT_TRUE(section("ИИ")) << "the settings did not open\n" << program->output();
        ASSERT_TRUE(
            test::spinUntil([&] { return test::activeWindowOf(desktop.display(), program->pid()) != 0; }));
    }

    test::AtspiObject section(const std::string& title)
    {
        return test::waitForAtspi(program->pid(), [&](const test::AtspiObject& object) {
            return object.role() == "list item" && object.name() == title && object.isShowing();
        });
    }
    // A shown object whose name starts with `name`, else an empty object.
    test::AtspiObject shown(const std::string& name)
    {
        return test::findAtspi(test::atspiApplication(program->pid()), [&](const test::AtspiObject& object) {
            return object.isShowing() && object.name().starts_with(name);
        });
    }
    // Opens the section through its sidebar entry, as the mouse does.
    bool open(const std::string& title)
    {
        test::AtspiObject entry = section(title);
        if (!entry)
            return false;
        test::click(desktop.display(), entry);
        return test::spinUntil([&] { return section(title).isSelected(); });
    }

    test::LexoraDesktop desktop;
    test::LoopbackServer service;
    std::unique_ptr<test::LexoraProcess> program;
};

} // namespace

// A screen reader names every control of every page by what it does.
TEST_F(SettingsScreenReaderX11, EveryControlOfEveryPageHasAName)
{
    for (const char* title : kSections) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(open(title));
        for (const std::string& unnamed : unnamedControls(program->pid()))
            ADD_FAILURE() << "no name: " << unnamed;
    }
    // Each tab of the switcher's page, heard as a page tab, through its button as the mouse opens
    // it, with a control that shows only there; the tab opened is the one heard as selected.
    const std::pair<const char*, const char*> tabs[]
        = {{kSwitcherTabs[0], "Оставлять исправленный текст"}, {kSwitcherTabs[1], "Звук при предупреждении"},
            {kSwitcherTabs[2], "Удалить правило для «"}, {kSwitcherTabs[3], "Никогда не исправлять"}};
    ASSERT_TRUE(open("Раскладка"));
    EXPECT_EQ(heardTabs(program->pid()), tabsWithCurrent(0));
    for (size_t i = 0; i < std::size(tabs); ++i) {
        const auto& [tab, shownThere] = tabs[i];
        SCOPED_TRACE(tab);
        test::AtspiObject button = test::waitForAtspi(program->pid(), [&](const test::AtspiObject& object) {
            return object.role() == "page tab" && object.name() == tab && object.isShowing();
        });
        ASSERT_TRUE(button) << "the switcher shows no page tab " << tab;
        test::click(desktop.display(), button);
        ASSERT_TRUE(test::spinUntil([&] { return bool(shown(shownThere)); }))
            << "nothing named " << shownThere;
        EXPECT_TRUE(test::spinUntil([&] { return heardTabs(program->pid()) == tabsWithCurrent(i); }, 30))
            << ::testing::PrintToString(heardTabs(program->pid()));
        for (const std::string& unnamed : unnamedControls(program->pid()))
            ADD_FAILURE() << "no name: " << unnamed;
    }
}

// A control that stands in many rows («Добавить сочетание», an application's «Только вручную») is
// heard with its row: no two controls of a page or tab share a name. A choice of one of a few is
// heard as radio buttons, one of them checked.
TEST_F(SettingsScreenReaderX11, ControlsOfManyRowsAreHeardWithTheirRow)
{
    for (const char* title : kSections) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(open(title));
        EXPECT_EQ(sharedNames(program->pid()), (std::map<std::string, int>{}));
    }
    ASSERT_TRUE(open("Раскладка"));
    for (const char* tab : kSwitcherTabs) {
        SCOPED_TRACE(tab);
        test::AtspiObject button = test::waitForAtspi(program->pid(), [&](const test::AtspiObject& object) {
            return object.role() == "page tab" && object.name() == tab && object.isShowing();
        });
        ASSERT_TRUE(button);
        test::click(desktop.display(), button);
        ASSERT_TRUE(test::spinUntil([&] { return heardTabs(program->pid()) == tabsWithCurrent(
            size_t(std::find(std::begin(kSwitcherTabs), std::end(kSwitcherTabs), tab) - std::begin(kSwitcherTabs))); }, 30));
        EXPECT_EQ(sharedNames(program->pid()), (std::map<std::string, int>{}));
        if (std::string(tab) != kSwitcherTabs[1])
            continue;
        std::vector<std::string> choices;
        int checked = 0;
        for (const char* choice : {"Осторожно", "Обычно", "Смело"}) {
            test::AtspiObject option = shown(choice);
            ASSERT_TRUE(option) << choice;
            choices.push_back(option.role());
            checked += option.isChecked();
        }
        EXPECT_EQ(choices, std::vector<std::string>(3, "radio button"));
        EXPECT_EQ(checked, 1);
    }
}

// The settings search's results reach a screen reader in the order they stand on the screen.
TEST_F(SettingsScreenReaderX11, SearchResultsAreReadTopToBottom)
{
    test::AtspiObject field = test::waitForAtspi(program->pid(), [](const test::AtspiObject& object) {
        return object.role() == "text" && object.isShowing() && object.extents().width > 0;
    });
    ASSERT_TRUE(field) << "no search field";
    test::click(desktop.display(), field);
    ASSERT_TRUE(test::spinUntil([&] { return field.isFocused(); }));
    // "a" finds settings of several sections by their keywords (update, api, backspace …).
    XTestFakeKeyEvent(desktop.display(), kA, True, CurrentTime);
    XTestFakeKeyEvent(desktop.display(), kA, False, CurrentTime);
    XFlush(desktop.display());
    const test::AtspiObject::Extents sidebar = section("Общие").extents();
    std::vector<std::pair<std::string, int>> results;
    ASSERT_TRUE(test::spinUntil([&] {
        results.clear();
        test::findAtspi(test::atspiApplication(program->pid()), [&](const test::AtspiObject& object) {
            const std::string name = object.name();
            // The toolbar's and the field's own buttons are no results.
            if (object.role() == "push button" && object.isShowing() && name != "Назад" && name != "Вперёд"
                && name != "Очистить") {
                const auto place = object.extents();
                if (place.x >= sidebar.x + sidebar.width && place.height > 0)
                    results.emplace_back(name, place.y);
            }
            return false;
        });
        return results.size() >= 4;
    })) << "the search found too little";
    std::string order;
    for (const auto& [name, y] : results)
        order += name + " at " + std::to_string(y) + "\n";
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_LT(results[i - 1].second, results[i].second) << order;
}
