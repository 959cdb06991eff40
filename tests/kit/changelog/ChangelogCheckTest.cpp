/*
 * Changelog texts are parsed, then checked in two ways: problems looks at one changelog alone, and
 * translationProblems compares the Russian one with the English one. Both return messages as a
 * list, and the tests compare the whole list, so wording, number and order all matter. The cases
 * go from short literals to a broken pair of files in the test data and finally to the project's
 * own changelogs.
 */
#include "kit/changelog/ChangelogCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using orvane::Changelog;
namespace ChangelogCheck = orvane::ChangelogCheck;
using Problems = std::vector<std::string>;

namespace {

// The false marks the text as the Russian file, which decides the default section title and the
// titles the check accepts.
Changelog russian(const char* text) { return Changelog::parse(text, false); }

// Messages come in groups: version order first, then the faults of each release from top to
// bottom, and repeated versions last.
TEST(ChangelogCheck, HouseRules)
{
    struct Case {
        const char* text;
        Problems expected;
    };
    // Version parts compare as numbers, so 1.2 above 1.10 is wrong while 1.10 above 1.9 is right.
    // Equal neighbours break the order as well: three copies of version 1 give two order messages,
    // one for each neighbouring pair, but a single message about the repeat. Items without a
    // heading land in the default section «Изменения», which is not an accepted title, so they are
    // reported through it.
    const Case cases[] = {
        {"## [Не выпущено]\n### Добавлено\n- x", {"нет ни одной выпущенной версии"}},
        {"## 1.3 - 2024-01-01\n### Добавлено\n- a\n## 1.3 - 2024-01-01\n### Добавлено\n- b",
            {"версии не по убыванию: 1.3 стоит выше 1.3", "одна и та же версия записана дважды"}},
        {"## 1.2 - 2024-01-01\n### Добавлено\n- a\n## 1.10 - 2024-01-01\n### Добавлено\n- b",
            {"версии не по убыванию: 1.2 стоит выше 1.10"}},
        {"## 1.10 - 2024-01-01\n### Добавлено\n- a\n## 1.9 - 2024-01-01\n### Удалено\n- b", {}},
        {"## 1.0 - 2024-01-01\n- a",
            {"у версии 1.0 раздел «Изменения» — допустимы: Добавлено, Изменено, Исправлено, Удалено"}},
        {"## 1.0", {"у версии 1.0 нет даты (ГГГГ-ММ-ДД)", "у версии 1.0 нет ни одного пункта"}},
        {"## 2 - 2024-01-01\n### Added\n- a\n## 1 - 2024-01-01\n## 1 - 2024-01-01\n## 1 - 2024-01-01",
            {"версии не по убыванию: 1 стоит выше 1", "версии не по убыванию: 1 стоит выше 1",
                "у версии 2 раздел «Added» — допустимы: Добавлено, Изменено, Исправлено, Удалено",
                "у версии 1 нет ни одного пункта", "у версии 1 нет ни одного пункта",
                "у версии 1 нет ни одного пункта", "одна и та же версия записана дважды"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangelogCheck::problems(russian(c.text)), c.expected) << c.text;
}

// The accepted titles follow the flag given to parse; the messages stay in Russian for both files.
TEST(ChangelogCheck, EnglishFileHasEnglishTitles)
{
    EXPECT_EQ(
        ChangelogCheck::problems(Changelog::parse("## 1.0 - 2024-01-01\n### Fixed\n- a", true)), Problems{});
    EXPECT_EQ(ChangelogCheck::problems(Changelog::parse("## 1.0 - 2024-01-01\n### Исправлено\n- a", true)),
        Problems{"у версии 1.0 раздел «Исправлено» — допустимы: Added, Changed, Fixed, Removed"});
}

// Releases are matched by version and date together, so 1.4.0 with a date one day off is reported
// twice, as missing and as extra. The unreleased part has no such key, so its items are counted: 3
// against 2.
TEST(ChangelogCheck, TranslationFollowsTheOriginal)
{
    const auto original
        = russian("## [Не выпущено]\n### Добавлено\n- a\n- b\n- c\n"
                  "## 1.4.0 - 2025-03-02\n### Добавлено\n- x\n## 1.3 - 2025-01-01\n### Добавлено\n- y");
    const auto translation
        = Changelog::parse("## [Unreleased]\n### Added\n- a\n- b\n"
                           "## 1.4.0 - 2025-03-03\n### Added\n- x\n## 1.3 - 2025-01-01\n### Added\n- y",
            true);
    EXPECT_EQ(ChangelogCheck::translationProblems(original, translation),
        (Problems{"в английском журнале нет версии 1.4.0 (2025-03-02)",
            "в английском журнале лишняя версия 1.4.0 (2025-03-03)",
            "в «Не выпущено» пунктов: 3, в английском «Unreleased»: 2 — перевод отстал"}));
    // Two releases without a date match each other; the missing date is a matter for problems, not
    // for this comparison.
    EXPECT_EQ(
        ChangelogCheck::translationProblems(russian("## 1.0\n- a"), Changelog::parse("## 1.0\n- a", true)),
        Problems{});
}

// Binary mode hands the bytes to the parser unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The copy the check program must reject in CI: every kind of problem it should name.
TEST(ChangelogCheck, BrokenCopyNamesItsProblems)
{
    // TEST_DATA_DIR must be a string literal, since it is joined to the path by placing the two
    // side by side.
    const auto original = russian(read(TEST_DATA_DIR "/changelog/CHANGELOG.md").c_str());
    const auto translation = Changelog::parse(read(TEST_DATA_DIR "/changelog/CHANGELOG.en.md"), true);
    EXPECT_EQ(ChangelogCheck::problems(original),
        (Problems{"версии не по убыванию: 1.2 стоит выше 1.10",
            "у версии 1.10 раздел «Изменения» — допустимы: Добавлено, Изменено, Исправлено, Удалено",
            "у версии 1.0 нет даты (ГГГГ-ММ-ДД)", "у версии 1.0 нет ни одного пункта"}));
    // The missing releases come first, then the extra ones, then the unreleased count. A release
    // without a date is still named, with words in place of the date.
    EXPECT_EQ(ChangelogCheck::translationProblems(original, translation),
        (Problems{"в английском журнале нет версии 1.2 (2024-05-01)",
            "в английском журнале нет версии 1.0 (без даты)",
            "в английском журнале лишняя версия 1.2 (2024-05-02)",
            "в «Не выпущено» пунктов: 3, в английском «Unreleased»: 2 — перевод отстал"}));
}

// The real files shipped with the program pass.
TEST(ChangelogCheck, ShippedChangelogPasses)
{
    // A new version has to be entered in both files with the same date, and unreleased items have
    // to be added to both, or this test fails.
    const auto original = russian(read(TEST_DATA_DIR "/../../CHANGELOG.md").c_str());
    const auto translation = Changelog::parse(read(TEST_DATA_DIR "/../../CHANGELOG.en.md"), true);
    // An unreadable file would parse as an empty changelog, so this shows that something was read.
    EXPECT_FALSE(original.released().empty());
    EXPECT_EQ(ChangelogCheck::problems(original), Problems{});
    EXPECT_EQ(ChangelogCheck::problems(translation), Problems{});
    EXPECT_EQ(ChangelogCheck::translationProblems(original, translation), Problems{});
}

} // namespace
