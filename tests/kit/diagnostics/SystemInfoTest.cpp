/*
 * Checks the functions that turn system text and numbers into report facts, the path rules that
 * tell installed programs from development builds, and the file listing. The parsers take their
 * source as an argument, so fixed strings stand in for the system's own files, and the listing
 * works on a temporary directory. Only the collect test depends on the machine and on where the
 * test binary lies.
 */
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/SystemInfo.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace SystemInfo = orvane::SystemInfo;

namespace {

TEST(SystemInfo, FactsFromTheirSources)
{
    // The first "model name" wins over the one of the next processor, and the space around the
    // colon is dropped. Where there is no such line, as in the next case, "Model" is used.
    EXPECT_EQ(SystemInfo::cpuBrand("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7\n"
                                   "processor\t: 1\nmodel name\t: other\n"),
              "Intel(R) Core(TM) i7");
    EXPECT_EQ(SystemInfo::cpuBrand("processor\t: 0\nBogoMIPS\t: 48.00\n\nModel\t: Raspberry Pi 4\n"), "Raspberry Pi 4");
    EXPECT_EQ(SystemInfo::cpuBrand(""), "unknown");
    EXPECT_EQ(SystemInfo::osName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "6.1.0-18"),
              "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18");
    EXPECT_EQ(SystemInfo::osName("", ""), "Linux");
    // Sizes are cut down, not rounded: one byte less than 16 GiB gives 15, and 2,999,999,999 bytes
    // give 2 in units of 1000. An unknown size gives a question mark.
    EXPECT_EQ(SystemInfo::gibibytes(16ULL << 30), "16");
    EXPECT_EQ(SystemInfo::gibibytes((16ULL << 30) - 1), "15");
    EXPECT_EQ(SystemInfo::gigabytes(2'999'999'999ULL), "2");
    EXPECT_EQ(SystemInfo::gigabytes(std::nullopt), "?");
    auto version = [](std::string number, std::string build) {
        base::AppInfo info;
        info.version = std::move(number);
        info.build = std::move(build);
        return SystemInfo::appVersion(info);
    };
    EXPECT_EQ(version("1.4", ""), "1.4 (?)");
    EXPECT_EQ(version("1.4", "12"), "1.4 (12)");
    EXPECT_EQ(version("", ""), "? (?)");
}

TEST(SystemInfo, InstalledPrefix)
{
    struct Case {
        const char* path;
        const char* prefix;
    };
    // A prefix has to match whole path parts: "/usrlocal/lexora" begins with the letters of "/usr"
    // but gives "other". The longer "/usr/local" must win over "/usr", which also matches.
    for (const Case& c : {Case{"/usr/bin/lexora", "/usr"}, Case{"/usr/local/bin/lexora", "/usr/local"},
                          Case{"/opt/lexora/bin/lexora", "/opt"}, Case{"/usrlocal/lexora", "other"},
                          Case{"/work/build/dev/bin/lexora", "other"}})
        EXPECT_EQ(SystemInfo::appPath(c.path), c.prefix) << c.path;
}

TEST(SystemInfo, CollectGivesEveryKey)
{
    auto facts = SystemInfo::collect();
    for (const char* key : {"model", "chip", "ram_gb", "cpu_cores", "macos", "app_version", "app_path", "free_disk_gb"})
        EXPECT_FALSE(facts[key].empty()) << key;
    EXPECT_EQ(facts["chip"], SystemInfo::chip());
    EXPECT_EQ(facts["ram_gb"], SystemInfo::ramGB());
    // The tests run from the build tree.
    EXPECT_EQ(facts["app_path"], "other");
    EXPECT_EQ(orvane::ErrorReporter::environment(), "development");
}

TEST(ErrorReporterPaths, DevelopmentPaths)
{
    struct Case {
        const char* path;
        bool development;
    };
    // The top directory alone does not decide: a build directory under /usr counts as development,
    // while .local/bin under a home directory does not.
    for (const Case& c : {Case{"/usr/bin/lexora", false}, Case{"/opt/lexora/lexora", false},
                          Case{"/home/a/.local/bin/lexora", false}, Case{"/usr/src/build/bin/lexora", true},
                          Case{"/home/a/src/lexora/out/lexora", true}, Case{"/x/DerivedData/lexora", true}})
        EXPECT_EQ(orvane::ErrorReporter::isDevPath(c.path), c.development) << c.path;
}

TEST(FileInventory, ListsVisibleFilesUpToTheLimit)
{
    test::TempDir dir;
    EXPECT_EQ(orvane::FileInventory::list(dir / "missing", 10), "нет папки");
    EXPECT_EQ(orvane::FileInventory::list(dir.path(), 10), "всего 0 МБ, файлов 0\n");

    // The visible files add up to 2048 + 1,048,576 + 1023 + 0 + 5000 = 1,056,647 bytes, which is
    // cut to 1 МБ. The hidden file and the file inside a hidden directory would make the count 7
    // instead of 5.
    dir.write("a.bin", std::string(2048, 'a'));
    dir.write("sub/b.bin", std::string(1'048'576, 'b'));
    dir.write("sub/c.bin", std::string(1023, 'c'));
    dir.write("d.bin", "");
    dir.write("e.bin", std::string(5000, 'e'));
    dir.write(".hidden", std::string(4096, 'h'));
    dir.write(".cache/inside.bin", std::string(4096, 'i'));

    // The limit of 2 shortens only the list; the header still counts all five files.
    std::string listing = orvane::FileInventory::list(dir.path(), 2);
    auto header = listing.substr(0, listing.find('\n'));
    EXPECT_EQ(header, "всего 1 МБ, файлов 5");
    auto lines = listing.substr(listing.find('\n') + 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1); // two lines
    EXPECT_EQ(lines.find(dir.path().string()), std::string::npos);
    EXPECT_EQ(lines.find("hidden"), std::string::npos);
    std::string all = orvane::FileInventory::list(dir.path(), 100);
    // The leading line feed ties each match to the start of a line, and the header's own line feed
    // serves the first file. Sizes are cut to whole units of 1024 bytes, so 1023 gives 0 and 5000
    // gives 4.
    for (const char* line : {"\nsub/b.bin 1024 КБ", "\na.bin 2 КБ", "\nsub/c.bin 0 КБ", "\nd.bin 0 КБ", "\ne.bin 4 КБ"})
        EXPECT_NE(all.find(line), std::string::npos) << line;
}

} // namespace
