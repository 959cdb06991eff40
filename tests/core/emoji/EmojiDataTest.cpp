/*
 * Holds the bundled emoji data against the Unicode list installed on the machine, then checks the
 * names and the loading of the shared catalog. The installed file is read into pairs of emoji and
 * group number, and the catalog is turned into the same pairs, so order and grouping are compared
 * along with content. The last test runs in a child process, since it depends on the shared
 * catalog not being loaded yet.
 */
#include "core/emoji/EmojiCatalog.h"

#include "base/TextScan.h"
#include "tests/support/Requirement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using lexora::EmojiCatalog;

namespace {

const char* const kEmojiTest = "/usr/share/unicode/emoji/emoji-test.txt";

std::string trimmed(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    // Blank text is handled apart because substr throws when it is given npos as its start.
    return first == std::string_view::npos ? std::string()
                                           : std::string(text.substr(first, last - first + 1));
}

// Every fully-qualified emoji of the installed Unicode data in the file's order, with the number
// of its group (groups counted from 0 in the file's order).
std::vector<std::pair<std::string, int>> installedEmoji()
{
    std::vector<std::pair<std::string, int>> found;
    std::ifstream file(kEmojiTest);
    // Starts at -1 so that the first group line makes it 0. Subgroup lines begin with "#
    // subgroup:" and do not count.
    int group = -1;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("# group:"))
            ++group;
        // Drops the trailing comment; with no '#' the whole line stays. A line such as "2764 FE0F
        // ; fully-qualified # ..." splits at the semicolon into code points and status, while a
        // pure comment line becomes empty, has no semicolon and is skipped.
        std::string_view fields = std::string_view(line).substr(0, line.find('#'));
        size_t semicolon = fields.find(';');
        if (semicolon == std::string_view::npos || trimmed(fields.substr(semicolon + 1)) != "fully-qualified")
            continue;
        std::string emoji;
        std::istringstream points{std::string(fields.substr(0, semicolon))};
        // Each hexadecimal number is one code point, so "2764 FE0F" becomes the heart followed by
        // its selector.
        for (std::string hex; points >> hex;)
            base::appendUtf8(emoji, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
        found.emplace_back(emoji, group);
    }
    return found;
}

bool hasCyrillic(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        // The call moves the position past the character it read; the loop has no step of its own.
        char32_t c = base::decodeUtf8(text, at);
        if (c >= 0x0400 && c <= 0x04FF)
            return true;
    }
    return false;
}

} // namespace

TEST(EmojiData, HoldsEveryFullyQualifiedEmojiInItsGroup)
{
    LEXORA_REQUIRE(std::filesystem::exists(kEmojiTest), "unicode-data is not installed");
    auto installed = installedEmoji();
    // A file that cannot be opened gives an empty list as well, so stop here before comparing
    // against nothing.
    ASSERT_FALSE(installed.empty());
    EmojiCatalog catalog;
    std::vector<std::pair<std::string, int>> bundled;
    for (const lexora::Emoji& emoji : catalog.all())
        bundled.emplace_back(emoji.e, emoji.g);
    EXPECT_EQ(bundled.size(), installed.size());
    // Compared as a single truth value, so that a mismatch does not print thousands of pairs; the
    // size check before it tells whether records are missing or merely differ.
    EXPECT_TRUE(bundled == installed) << "the bundled emoji differ from the installed data in order or group";

    // The ids show that no emoji sits in a wrong group, and the sum shows that none was dropped or
    // listed twice on the way.
    size_t grouped = 0;
    for (const lexora::EmojiGroup& group : catalog.groups()) {
        grouped += group.emoji.size();
        for (const lexora::Emoji* emoji : group.emoji)
            EXPECT_EQ(emoji->g, group.id);
    }
    EXPECT_EQ(grouped, installed.size());
}

TEST(EmojiData, NearlyEveryEmojiHasARussianName)
{
    EmojiCatalog catalog;
    ASSERT_GT(catalog.all().size(), 3000u);
    size_t russian = 0;
    for (const lexora::Emoji& emoji : catalog.all()) {
        EXPECT_FALSE(emoji.ru.empty()) << emoji.e;
        EXPECT_FALSE(emoji.en.empty()) << emoji.e;
        russian += hasCyrillic(emoji.ru);
    }
    // At least 98 percent, in whole numbers without rounding: of 3500 emoji, 3430 need a name with
    // a Cyrillic letter.
    EXPECT_GE(russian * 100, catalog.all().size() * 98);
    EXPECT_FALSE(catalog.search("кошка", 200).empty());
    EXPECT_FALSE(catalog.search("сердце", 200).empty());
    EXPECT_TRUE(catalog.emoji("\u2764")) << "the red heart, asked for without its selector";
}

// In a process of its own, where nothing has asked for the shared catalog yet.
TEST(EmojiData, TheWarmUpLoadsTheSharedCatalogOffTheMainThread)
{
    // In this style the child runs the test program anew and goes straight to this test. A plain
    // fork would inherit a shared catalog that an earlier test had loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells what went wrong: 2 when the catalog was loaded before the warm-up, 3
    // when it was still not loaded, or was empty, after it.
    EXPECT_EXIT(
        {
            if (EmojiCatalog::isSharedLoaded())
                std::exit(2);
            std::thread warmUp(EmojiCatalog::warmUp);
            warmUp.join();
            // The first opening of the picker now finds the catalog loaded.
            if (!EmojiCatalog::isSharedLoaded() || EmojiCatalog::shared().all().empty())
                std::exit(3);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
