#include "platform/defaults/UserDefaults.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using platform::FileUserDefaults;

TEST(FileUserDefaults, KeepsValuesAcrossInstances)
{
    test::TempDir dir;
    auto file = dir / "Lexora" / "defaults.json";
    {
        FileUserDefaults defaults(file);
        defaults.setBool("orvanekit.permission.requested.accessibility", true);
        defaults.setValue("orvanekit.name", "значение");
    }
    FileUserDefaults reopened(file);
    EXPECT_TRUE(reopened.boolValue("orvanekit.permission.requested.accessibility"));
    EXPECT_EQ(reopened.stringValue("orvanekit.name"), "значение");
    EXPECT_FALSE(reopened.boolValue("orvanekit.absent"));
}

TEST(FileUserDefaults, MistypedValueReadsAsAbsent)
{
    test::TempDir dir;
    FileUserDefaults defaults(dir / "defaults.json");
    defaults.setValue("flag", "yes");
    defaults.setValue("text", 3);
    EXPECT_FALSE(defaults.boolValue("flag"));
    EXPECT_EQ(defaults.stringValue("text"), std::nullopt);
}

TEST(FileUserDefaults, RemovedValueIsGoneFromTheFile)
{
    test::TempDir dir;
    auto file = dir / "defaults.json";
    FileUserDefaults defaults(file);
    defaults.setBool("a", true);
    defaults.removeValue("a");
    EXPECT_FALSE(FileUserDefaults(file).value("a"));
}

TEST(FileUserDefaults, DamagedFileReadsEmptyAndIsReplacedByTheNextChange)
{
    for (std::string damaged : {"{\"a\": tru", "[1, 2]", ""}) {
        test::TempDir dir;
        auto file = dir.write("defaults.json", damaged);
        FileUserDefaults defaults(file);
        EXPECT_FALSE(defaults.value("a")) << damaged;
        defaults.setBool("b", true);
        EXPECT_TRUE(FileUserDefaults(file).boolValue("b")) << damaged;
    }
}

TEST(FileUserDefaults, LeavesNoTemporaryFilesBehind)
{
    test::TempDir dir;
    FileUserDefaults defaults(dir / "defaults.json");
    for (int i = 0; i < 5; ++i)
        defaults.setValue("n", i);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(FileUserDefaults, StandardFileFollowsXdgConfigHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string previous = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(FileUserDefaults::standardFile(), std::filesystem::path("/tmp/cfg/Lexora/defaults.json"));
    if (saved)
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(UserDefaults, UnderTestsTheSharedStoreIsInMemory)
{
    platform::userDefaults().setBool("orvanekit.test.memory", true);
    EXPECT_TRUE(platform::userDefaults().boolValue("orvanekit.test.memory"));
    EXPECT_EQ(dynamic_cast<FileUserDefaults*>(&platform::userDefaults()), nullptr);
    platform::userDefaults().removeValue("orvanekit.test.memory");
}
