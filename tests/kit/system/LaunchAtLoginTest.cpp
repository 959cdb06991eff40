/*
 * Checks switching autostart on and off against a desktop entry file in a temporary folder. The
 * fixture installs a login item that counts register and unregister calls and passes them on to
 * the file-backed entry, so a test can compare the reported state with the file and with the
 * number of calls made. A test may also force the status that is reported, while registering still
 * reaches the entry.
 */
#include "kit/system/LaunchAtLogin.h"

#include "platform/login/LoginItem.h"
#include "tests/kit/system/SystemFixture.h"

namespace LaunchAtLogin = orvane::LaunchAtLogin;

namespace {

// Counts the calls that reach the real autostart entry in a temporary folder.
struct CountingAutostart : platform::LoginItem {
    CountingAutostart(const std::filesystem::path& folder)
        : entry(folder / "autostart", "lexora.desktop", "Lexora", "/usr/bin/lexora")
    {
    }
    // A forced value hides the entry's own status only; the entry is still written or removed by
    // the other two calls.
    platform::LoginItemStatus status() const override { return forced.value_or(entry.status()); }
    void registerItem() override
    {
        ++registrations;
        entry.registerItem();
    }
    void unregisterItem() override
    {
        ++unregistrations;
        entry.unregisterItem();
    }

    platform::XdgAutostart entry;
    std::optional<platform::LoginItemStatus> forced;
    int registrations = 0;
    int unregistrations = 0;
};

class LaunchAtLoginTest : public test::SystemTest {
protected:
    // The body runs after the members are built, so the installed pointer refers to a finished
    // item; the destructor body clears it before the item is destroyed.
    LaunchAtLoginTest() { platform::installLoginItem(&item); }
    ~LaunchAtLoginTest() override { platform::installLoginItem(nullptr); }

    // Must stay declared before item, whose initializer takes this folder's path.
    test::TempDir home;
    CountingAutostart item{home.path()};
};

} // namespace

TEST_F(LaunchAtLoginTest, SwitchingOnWritesTheEntryAndOffRemovesIt)
{
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_TRUE(LaunchAtLogin::setEnabled(true));
    EXPECT_TRUE(std::filesystem::exists(item.entry.file()));
    EXPECT_NE(home.read("autostart/lexora.desktop").find("Exec=\"/usr/bin/lexora\"\n"), std::string::npos);
    EXPECT_FALSE(LaunchAtLogin::needsApproval());

    // The result is the state after the call, so false here means that switching off worked.
    EXPECT_FALSE(LaunchAtLogin::setEnabled(false));
    EXPECT_FALSE(std::filesystem::exists(item.entry.file()));
}

TEST_F(LaunchAtLoginTest, WantedStateAlreadyHeldMakesNoCall)
{
    EXPECT_FALSE(LaunchAtLogin::setEnabled(false));
    LaunchAtLogin::setEnabled(true);
    // Already on after the call above, so the count stays at 1 while the result is still true.
    EXPECT_TRUE(LaunchAtLogin::setEnabled(true));
    EXPECT_EQ(item.registrations, 1);
    EXPECT_EQ(item.unregistrations, 0);
}

TEST_F(LaunchAtLoginTest, AwaitingApprovalCountsAsOffAndRegistersAgain)
{
    item.forced = platform::LoginItemStatus::requiresApproval;
    EXPECT_TRUE(LaunchAtLogin::needsApproval());
    // Awaiting approval already counts as off, so there is nothing to unregister.
    EXPECT_FALSE(LaunchAtLogin::setEnabled(false));
    EXPECT_EQ(item.unregistrations, 0);
    EXPECT_FALSE(LaunchAtLogin::setEnabled(true)); // the status read afterwards
    EXPECT_EQ(item.registrations, 1);
}

TEST_F(LaunchAtLoginTest, FailedRegistrationLogsOneWarningAndKeepsTheState)
{
    // A plain file takes the name of the folder the entry needs, so writing the entry fails.
    home.write("autostart", "a file where the folder should be");
    EXPECT_FALSE(LaunchAtLogin::setEnabled(true));
    auto messages = logMessages();
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(messages[0].rfind("Автозапуск: ", 0), 0u) << messages[0];
}

TEST_F(LaunchAtLoginTest, DefaultIsAppliedOnTheFirstRunOnly)
{
    EXPECT_TRUE(LaunchAtLogin::applyDefaultOnce(true, "orvanekit.launchAtLogin.applied"));
    EXPECT_TRUE(defaults.boolValue("orvanekit.launchAtLogin.applied"));
    LaunchAtLogin::setEnabled(false);
    // The stored flag blocks a second application, so the switch-off above survives although the
    // default is still on.
    EXPECT_FALSE(LaunchAtLogin::applyDefaultOnce(true, "orvanekit.launchAtLogin.applied"));
    EXPECT_EQ(item.registrations, 1);
}

TEST_F(LaunchAtLoginTest, DefaultOffOnlySetsTheFlag)
{
    // False is returned although the flag gets stored, so the result does not tell whether the
    // flag was written.
    EXPECT_FALSE(LaunchAtLogin::applyDefaultOnce(false, "orvanekit.launchAtLogin.applied"));
    EXPECT_TRUE(defaults.boolValue("orvanekit.launchAtLogin.applied"));
    EXPECT_EQ(item.registrations, 0);
}
