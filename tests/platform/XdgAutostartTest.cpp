#include "platform/login/LoginItem.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using platform::LoginItemStatus;
using platform::XdgAutostart;

TEST(XdgAutostart, RegisterWritesTheEntryAndUnregisterRemovesIt)
{
    test::TempDir dir;
    XdgAutostart item(dir / "autostart", "lexora.desktop", "Lexora", "/opt/Lexora/bin/lexora");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    item.registerItem();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_EQ(dir.read("autostart/lexora.desktop"), "[Desktop Entry]\n"
                                                    "Type=Application\n"
                                                    "Name=Lexora\n"
                                                    "Exec=\"/opt/Lexora/bin/lexora\"\n"
                                                    "Terminal=false\n"
                                                    "X-GNOME-Autostart-enabled=true\n");

    item.unregisterItem();
    EXPECT_FALSE(std::filesystem::exists(dir / "autostart/lexora.desktop"));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_NO_THROW(item.unregisterItem());
}

TEST(XdgAutostart, EntrySwitchedOffByTheDesktopIsNotEnabled)
{
    for (std::string extra : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n", "Hidden = true\n"}) {
        test::TempDir dir;
        dir.write("autostart/lexora.desktop", "[Desktop Entry]\nType=Application\nExec=lexora\n" + extra);
        XdgAutostart item(dir / "autostart", "lexora.desktop", "Lexora", "/usr/bin/lexora");
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered) << extra;
    }
}

TEST(XdgAutostart, QuotesTheExecutableForTheExecKey)
{
    struct Case {
        std::string path;
        std::string exec;
    };
    const Case cases[] = {
        {"/usr/bin/lexora", R"("/usr/bin/lexora")"},
        {"/home/u/My Apps/lexora", R"("/home/u/My Apps/lexora")"},
        {"/a$b/`c`/\"d\"", R"("/a\\$b/\\`c\\`/\\"d\\"")"},
        {"/a\\b", R"("/a\\\\b")"},
        {"/100%/lexora", R"("/100%%/lexora")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XdgAutostart::quotedExecArgument(c.path), c.exec) << c.path;
}

TEST(XdgAutostart, UnwritableFolderFailsWithLoginItemError)
{
    test::TempDir dir;
    dir.write("autostart", "a file where the folder should be");
    XdgAutostart item(dir / "autostart", "lexora.desktop", "Lexora", "/usr/bin/lexora");
    EXPECT_THROW(item.registerItem(), platform::LoginItemError);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

TEST(XdgAutostart, TestsNeverTouchTheDesktopsAutostartList)
{
    auto* item = dynamic_cast<XdgAutostart*>(&platform::loginItem());
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->file().parent_path(), XdgAutostart::standardFolder());
}
