/*
 * Exercises the settings store that lives in a JSON file, from saving values to refusing files it
 * cannot use. Most tests write through one FileUserDefaults and read through another on the same
 * path, so that the file itself is checked and not the first object's memory. An unusable file is
 * moved to a neighbour whose name starts with defaults.json.damaged-, one line is logged, and the
 * store begins empty. The tests compare that line whole, with the real path of the moved file.
 */
#include "platform/defaults/UserDefaults.h"

#include "base/LogSink.h"
#include "tests/support/IrregularFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>


using platform::FileUserDefaults;

TEST(FileUserDefaults, KeepsValuesAcrossInstances)
{
    test::TempDir dir;
    // This only builds a path; the Lexora folder has to be made by the store for anything to be
    // read back.
    auto file = dir / "Lexora" / "defaults.json";
    {
        // The inner scope ends the first instance before the second opens the file.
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
    // The types are crossed on purpose: a string is read as a bool and a number as a string.
    // Neither is converted, so "yes" does not read as true and 3 does not read as "3".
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
    // The first instance is still alive here, so the removal must reach the file within
    // removeValue and not at destruction.
    EXPECT_FALSE(FileUserDefaults(file).value("a"));
}

TEST(FileUserDefaults, DamagedFileIsKeptAsideAndTheValuesStartEmpty)
{
    std::vector<std::string> logged;
    base::installLogSink([&](base::LogLevel, std::string_view line) { logged.emplace_back(line); });
    struct Case {
        std::string text;
        bool keptAside;
    };
    // Text that does not parse and valid JSON with something other than an object at the top both
    // count as damaged. An empty file has nothing worth keeping, so it leaves no copy and no log
    // line.
    const Case cases[] = {
        {"{\"orvanekit.updates.lastFeedSerial\": 7,}", true}, // one stray comma from a hand edit
        {"{\"a\": tru", true},
        {"[1, 2]", true},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        logged.clear();
        test::TempDir dir;
        auto file = dir.write("Lexora/defaults.json", c.text);
        FileUserDefaults defaults(file);
        // The first text does contain this key with the value 7; finding it absent shows that
        // nothing is salvaged from a damaged file.
        EXPECT_FALSE(defaults.value("orvanekit.updates.lastFeedSerial"));
        defaults.setBool("b", true);
        // This opens the path again after the write. It finds a good file, so it must add neither
        // a second copy nor a second log line to the counts checked below.
        EXPECT_TRUE(FileUserDefaults(file).boolValue("b"));

        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "Lexora"))
            if (entry.path().filename().string().starts_with("defaults.json.damaged-"))
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), c.keptAside ? 1u : 0u);
        if (!c.keptAside) {
            EXPECT_TRUE(logged.empty());
            continue;
        }
        EXPECT_EQ(dir.read("Lexora/" + kept[0].filename().string()), c.text) << "the next write spared it";
        EXPECT_EQ(logged,
            std::vector<std::string>{"Настройки: файл " + file.string() + " повреждён, сохранён как "
                + kept[0].string() + "; начинаю со значений по умолчанию"});
    }
    base::installLogSink(nullptr);
}

// Whatever is not a regular file in the file's place (a pipe, which would hold the start for
// good, a folder) is set aside as a damaged file is, and the values start empty.
TEST(FileUserDefaults, AFileThatIsNoRegularFileIsSetAside)
{
    std::vector<std::string> logged;
    base::installLogSink([&](base::LogLevel, std::string_view line) { logged.emplace_back(line); });
    for (const test::IrregularFile& kind : test::irregularFiles()) {
        SCOPED_TRACE(kind.name);
        logged.clear();
        test::TempDir dir;
        std::filesystem::create_directories(dir / "Lexora");
        const auto file = dir / "Lexora/defaults.json";
        ASSERT_TRUE(kind.make(file));
        // There are two layers to the result: the outer one is empty if the read did not come
        // back, the inner one is what value("a") gave. The outer is asserted first, and
        // EXPECT_FALSE then looks at the inner.
        const auto value = test::readUnlessBlocked(file, [&] { return FileUserDefaults(file).value("a"); });
        ASSERT_TRUE(value) << "reading the file blocked";
        EXPECT_FALSE(*value);

        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "Lexora"))
            if (entry.path().filename().string().starts_with("defaults.json.damaged-"))
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(logged,
            std::vector<std::string>{"Настройки: файл " + file.string() + " не обычный файл, сохранён как "
                + kept[0].string() + "; начинаю со значений по умолчанию"});
        // With the odd file moved away its path is free again, so a normal file can be saved there
        // and read back.
        FileUserDefaults(file).setBool("b", true);
        EXPECT_TRUE(FileUserDefaults(file).boolValue("b"));
    }
    base::installLogSink(nullptr);
}

// A file far larger than the store ever writes is set aside unread, named as too large.
TEST(FileUserDefaults, AFileLargerThanAnyWrittenIsSetAside)
{
    std::vector<std::string> logged;
    base::installLogSink([&](base::LogLevel, std::string_view line) { logged.emplace_back(line); });
    test::TempDir dir;
    const auto file = dir.write("Lexora/defaults.json", R"({"a":true})");
    // The file grows to 64 × 1,048,576 = 67,108,864 bytes, the added part reading as zeros. The
    // valid JSON at its start remains, so an absent "a" shows that this start is not used either.
    std::filesystem::resize_file(file, 64 << 20);
    EXPECT_FALSE(FileUserDefaults(file).value("a"));

    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "Lexora"))
        if (entry.path().filename().string().starts_with("defaults.json.damaged-"))
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    // The full size shows that the file was moved as it was, not cut short.
    EXPECT_EQ(std::filesystem::file_size(kept[0]), 64u << 20);
    EXPECT_EQ(logged,
        std::vector<std::string>{"Настройки: файл " + file.string() + " слишком велик, сохранён как "
            + kept[0].string() + "; начинаю со значений по умолчанию"});
    base::installLogSink(nullptr);
}

TEST(FileUserDefaults, FileAndFolderAreTheUsersOnly)
{
    namespace fs = std::filesystem;
    test::TempDir dir;
    const auto fresh = dir / "fresh/Lexora/defaults.json";
    FileUserDefaults(fresh).setBool("a", true);
    // A file an older version left readable to everyone is tightened when it is opened.
    const auto loose = dir.write("loose/Lexora/defaults.json", "{}");
    // Setting the modes explicitly keeps the starting point the same under any umask.
    fs::permissions(loose, fs::perms(0644));
    fs::permissions(loose.parent_path(), fs::perms(0755));
    // No value is set through this instance: opening alone must tighten the file and its folder.
    FileUserDefaults opened(loose);
    for (const auto& file : {fresh, loose}) {
        EXPECT_EQ(fs::status(file.parent_path()).permissions(), fs::perms(0700)) << file;
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600)) << file;
    }
}

TEST(FileUserDefaults, LeavesNoTemporaryFilesBehind)
{
    test::TempDir dir;
    FileUserDefaults defaults(dir / "defaults.json");
    // Five saves to one key must still leave a single directory entry; anything left over from a
    // save would raise the count.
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
    // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // that pointer is only tested for null, to tell a variable that was unset from one that was
    // empty.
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
    // The cast gives null when the shared store is not a file-backed one, so no test can write to
    // the user's real settings through it.
    EXPECT_EQ(dynamic_cast<FileUserDefaults*>(&platform::userDefaults()), nullptr);
    // The shared store outlives this test, so the key is taken out again for the tests that
    // follow.
    platform::userDefaults().removeValue("orvanekit.test.memory");
}
