#include "tests/platform_x11/AtspiTree.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Requirement.h"

#include <X11/Xlib.h>

#include <filesystem>
#include <string>

namespace {

bool shows(const test::AtspiObject& object, const std::string& name, const std::string& role)
{
    return object.name() == name && object.role() == role && object.isShowing() && object.extents().width > 0;
}

} // namespace

// On a desktop with no file manager and no browser, the settings' buttons that hand a folder, the
// log or the keys page to the desktop say in a toast that nothing can open it, and the log names
// the button and the reason.
TEST(DesktopWithoutHandlersX11, EachButtonThatOpensSomethingSaysWhenNothingCan)
{
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    desktop.prepareDatabase();
    // No desktop entries and no default applications: no handler for folders or https addresses.
    const std::filesystem::path none = desktop.home() / "no-applications";
    std::filesystem::create_directories(none);
    test::LoopbackServer service;
    test::LexoraProcess program(desktop, service.url(), {},
        {{"XDG_DATA_DIRS", none.string()}, {"XDG_CONFIG_DIRS", none.string()},
            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
    // Without a key the launch opens the settings on the AI page.
    test::AtspiObject keysLink = test::waitForAtspi(program.pid(), [](const test::AtspiObject& object) {
        return object.name().find("Получить ключ") != std::string::npos && object.isShowing()
            && object.extents().width > 0;
    });
    ASSERT_TRUE(keysLink) << "the AI page does not show its keys link\n" << program.output();
    ASSERT_TRUE(test::spinUntil([&] { return test::activeWindowOf(desktop.display(), program.pid()) != 0; }));

    struct Case {
        const char* button; // what the user clicks, and the log names
        const char* toast;
    };
    const Case cases[] = {
        {"Получить ключ", "Нечем открыть ссылку"},
        {"Открыть в файловом менеджере", "Нечем открыть папку"},
        {"Показать в файловом менеджере", "Нечем показать файл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        if (std::string(c.button) == "Получить ключ") {
            test::click(desktop.display(), keysLink);
        } else {
            test::AtspiObject general = test::waitForAtspi(
                program.pid(), [](const test::AtspiObject& object) { return shows(object, "Общие", "list item"); });
            ASSERT_TRUE(general) << "no section «Общие» in the sidebar";
            test::click(desktop.display(), general);
            test::AtspiObject button = test::waitForAtspi(
                program.pid(), [&](const test::AtspiObject& object) { return shows(object, c.button, "push button"); });
            ASSERT_TRUE(button) << "the general page does not show the button";
            ASSERT_TRUE(button.press());
        }
        test::AtspiObject toast = test::waitForAtspi(program.pid(), [&](const test::AtspiObject& object) {
            return object.name().starts_with(c.toast);
        });
        EXPECT_TRUE(toast) << "no toast says that nothing opens it";
        const std::string line = std::string("«") + c.button + "»: нет программы";
        EXPECT_TRUE(test::spinUntil([&] { return test::programLog(desktop).find(line) != std::string::npos; }))
            << test::programLog(desktop);
    }
}
