#include "tests/platform_x11/AtspiTree.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

namespace {

bool isResult(const test::AtspiObject& object, const std::string& name)
{
    return object.role() == "push button" && object.name() == name && object.isShowing();
}

} // namespace

// A screen reader sees every result of the settings search by its name and opens it.
TEST(SettingsSearchResultsX11, EachResultIsAnAccessibleButtonThatOpensItsSection)
{
    LEXORA_REQUIRE(!test::x11TestEnvironment().busAddress().empty(), "dbus-daemon is not available");
    test::ChildProcess helper("./search_results_helper",
        {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "QT_QPA_PLATFORM=xcb"});
    ASSERT_TRUE(helper.readLine(30).starts_with("ready ")) << "the helper did not start";

    for (const char* name : {"Общие", "Панель"})
        EXPECT_TRUE(test::waitForAtspi(helper.pid(), [&](const auto& object) { return isResult(object, name); }))
            << name;
    test::AtspiObject row = test::waitForAtspi(
        helper.pid(), [](const auto& object) { return isResult(object, "Позиция панели"); });
    ASSERT_TRUE(row) << "the row is not seen";
    ASSERT_TRUE(row.press());
    EXPECT_EQ(helper.readLine(10), "open 1");
}
