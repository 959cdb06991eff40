/*
 * Covers the desktop entry that starts the program at login, using temporary folders in place of
 * the real autostart folder. registerItem writes the entry and unregisterItem removes it, while
 * status() judges whatever file is there, including ones the tests write by hand. Entries that are
 * switched off, oversized or not regular files count as not registered. The rest concerns what
 * goes into the entry, its icon and its quoted command, and which error a failed write gives.
 */
#include "platform/login/LoginItem.h"

#include "tests/support/IrregularFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>


using platform::LoginItemStatus;
using platform::XdgAutostart;

TEST(XdgAutostart, RegisterWritesTheEntryAndUnregisterRemovesIt)
{
    test::TempDir dir;
    // The autostart folder does not exist yet; registerItem has to create it.
    XdgAutostart item(dir / "autostart", "lexora.desktop", "Lexora", "/opt/Lexora/bin/lexora");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    item.registerItem();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    // The whole text is compared, so the order of the keys and the final newline are fixed too.
    EXPECT_EQ(dir.read("autostart/lexora.desktop"), "[Desktop Entry]\n"
                                                    "Type=Application\n"
                                                    "Name=Lexora\n"
                                                    "Exec=\"/opt/Lexora/bin/lexora\"\n"
                                                    "Icon=lexora\n"
                                                    "Terminal=false\n"
                                                    "X-GNOME-Autostart-enabled=true\n");

    item.unregisterItem();
    EXPECT_FALSE(std::filesystem::exists(dir / "autostart/lexora.desktop"));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    // Removing an entry that is already gone is not an error.
    EXPECT_NO_THROW(item.unregisterItem());
}

// The desktop's list of start-up programs shows the entry with the program's own icon: the copy
// installed with it where there is one (an unpacked release archive puts it in no icon theme),
// else the name an installation's icon theme knows.
TEST(XdgAutostart, TheEntryCarriesTheProgramsIcon)
{
    test::TempDir dir;
    dir.write("archive/Lexora/bin/lexora", "");
    dir.write("archive/Lexora/share/icons/hicolor/scalable/apps/lexora.svg", "<svg/>");
    dir.write("bare/bin/lexora", "");
    struct Case {
        std::filesystem::path executable;
        std::string icon;
    };
    // The icon is looked for from the executable's place: bin/lexora leads to share/icons beside
    // bin. The second row has no such file, and the third has no folder to start from, so both
    // fall back to the plain name.
    const Case cases[] = {
        {dir / "archive/Lexora/bin/lexora", (dir / "archive/Lexora/share/icons/hicolor/scalable/apps/lexora.svg").string()},
        {dir / "bare/bin/lexora", "lexora"},
        {"lexora", "lexora"},
    };
    for (const Case& c : cases) {
        // Every row registers in the same folder, so each call must replace the entry the row
        // before it wrote.
        XdgAutostart item(dir / "autostart", "lexora.desktop", "Lexora", c.executable);
        item.registerItem();
        // The newlines on both sides make this match a complete line; without them "Icon=lexora"
        // would also be found at the start of a longer value.
        EXPECT_NE(dir.read("autostart/lexora.desktop").find("\nIcon=" + c.icon + "\n"), std::string::npos)
            << c.executable << "\n" << dir.read("autostart/lexora.desktop");
    }
}

TEST(XdgAutostart, EntrySwitchedOffByTheDesktopIsNotEnabled)
{
    // The last spelling has spaces around the equals sign, which the desktop entry format ignores.
    for (std::string extra : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n", "Hidden = true\n"}) {
        test::TempDir dir;
        dir.write("autostart/lexora.desktop", "[Desktop Entry]\nType=Application\nExec=lexora\n" + extra);
        XdgAutostart item(dir / "autostart", "lexora.desktop", "Lexora", "/usr/bin/lexora");
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered) << extra;
    }
}

// A pipe or a folder in the entry's place is no entry the desktop could start, and reading it
// never waits for a writer.
TEST(XdgAutostart, AnEntryThatIsNoRegularFileIsNotRegistered)
{
    for (const test::IrregularFile& kind : test::irregularFiles()) {
        SCOPED_TRACE(kind.name);
        test::TempDir dir;
        std::filesystem::create_directories(dir / "autostart");
        const auto file = dir / "autostart/lexora.desktop";
        ASSERT_TRUE(kind.make(file));
        XdgAutostart item(dir / "autostart", "lexora.desktop", "Lexora", "/usr/bin/lexora");
        // Opening a pipe for reading normally waits for a writer, so the call runs under a guard
        // that reports a block instead of hanging the test.
        const auto status = test::readUnlessBlocked(file, [&] { return item.status(); });
        ASSERT_TRUE(status) << "reading the entry blocked";
        EXPECT_EQ(*status, LoginItemStatus::notRegistered);
    }
}

// An entry far larger than any the program or a desktop writes is no entry of ours, and is not
// read whole to find that out.
TEST(XdgAutostart, AnEntryLargerThanAnyWrittenIsNotRegistered)
{
    test::TempDir dir;
    const auto file = dir.write("autostart/lexora.desktop", "[Desktop Entry]\nType=Application\nExec=lexora\n");
    // The readable entry stays at the start and zeros fill the rest up to 64 MiB.
    std::filesystem::resize_file(file, 64 << 20);
    XdgAutostart item(dir / "autostart", "lexora.desktop", "Lexora", "/usr/bin/lexora");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

TEST(XdgAutostart, QuotesTheExecutableForTheExecKey)
{
    struct Case {
        std::string path;
        std::string exec;
    };
    // Two layers of escaping add up. Inside the quotes a dollar sign, backtick, quote or backslash
    // gets a backslash, and then each backslash is doubled as in any string value of a desktop
    // file. So $ becomes \\$, and one backslash becomes two, then four. A percent sign is doubled
    // because it would otherwise begin a field code; a space needs only the quotes.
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
    // A regular file blocks the folder's path for any user, whereas permission bits would not stop
    // a test run as root.
    dir.write("autostart", "a file where the folder should be");
    XdgAutostart item(dir / "autostart", "lexora.desktop", "Lexora", "/usr/bin/lexora");
    EXPECT_THROW(item.registerItem(), platform::LoginItemError);
    // After the failed write, status() still answers and does not throw.
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

TEST(XdgAutostart, TestsNeverTouchTheDesktopsAutostartList)
{
    // The shared item is reached through its base type, and the cast is needed to ask for the
    // file's path.
    auto* item = dynamic_cast<XdgAutostart*>(&platform::loginItem());
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->file().parent_path(), XdgAutostart::standardFolder());
}
