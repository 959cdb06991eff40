/*
 * The changelog reader is tested from raw text up to picking a file from a folder. Parse results
 * are flattened to one line by outline, so a case can state the whole expected structure as a
 * string. Other tests look up releases, compare texts that differ in Unicode form, and time-proof
 * the merging of sections with a very long release. The last ones go through bundled, which
 * chooses a file by language and may return nothing, so they check for a value before using it.
 */
#include "kit/changelog/Changelog.h"

#include "tests/support/ShownText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using orvane::Changelog;
using orvane::kMainResourceFolder;

namespace {

// "version@date{Title:item,item;Title:item}" per release, releases joined by " / "; "-" marks a
// missing version or date.
std::string outline(const Changelog& changelog)
{
    // The separators are not escaped: an item "a,b" would look like two items, so the case texts
    // avoid them. A release without sections shows as empty braces.
    std::string text;
    for (const auto& release : changelog.releases) {
        if (!text.empty())
            text += " / ";
        text += release.version.value_or("-") + "@" + release.date.value_or("-") + "{";
        for (size_t s = 0; s < release.sections.size(); ++s) {
            text += (s ? ";" : "") + release.sections[s].title + ":";
            for (size_t i = 0; i < release.sections[s].items.size(); ++i)
                text += (i ? "," : "") + release.sections[s].items[i];
        }
        text += "}";
    }
    return text;
}

// The name becomes part of the test's name, so it must be unique within the suite and hold just
// letters, digits or underscores.
struct ParseCase {
    const char* name;
    const char* text;
    bool english;
    const char* expected;
};

class ChangelogParse : public testing::TestWithParam<ParseCase> { };

TEST_P(ChangelogParse, ReadsTheFormat)
{
    EXPECT_EQ(outline(Changelog::parse(GetParam().text, GetParam().english)), GetParam().expected);
}

// A header whose version has something attached, as in v1.2 or 1.4.0-beta, still opens a release
// but without a version. A bare ## opens none, so the next item joins the release above. A line
// indented by two spaces continues the item before it, even after a blank line; a tab does not. An
// item marker needs an ordinary space, so a no-break space after the dash makes no item. That
// literal is split before its "a" because a hex escape would take the letter in as another digit.
INSTANTIATE_TEST_SUITE_P(Cases, ChangelogParse,
    testing::Values(ParseCase{"Empty", "", false, ""},
        ParseCase{"NoReleaseHeader", "# Changelog\n- x\n### Добавлено\n- y\n", false, ""},
        ParseCase{"HeaderDirectlyAfterHeader", "## 1.0\n## 0.9\n- x", false, "1.0@-{} / 0.9@-{Изменения:x}"},
        ParseCase{"ItemsBeforeFirstReleaseIgnored", "### Добавлено\n- early\n## 1.0\n### Исправлено\n- a",
            false, "1.0@-{Исправлено:a}"},
        ParseCase{"DefaultSectionRussian", "## 1.0\n- x", false, "1.0@-{Изменения:x}"},
        ParseCase{"DefaultSectionEnglish", "## 1.0\n- x", true, "1.0@-{Changes:x}"},
        ParseCase{"SameTitleMergesIntoFirst",
            "## 1.0\n### Исправлено\n- a\n### Добавлено\n- b\n### Исправлено\n- c", false,
            "1.0@-{Исправлено:a,c;Добавлено:b}"},
        ParseCase{
            "LaterDefaultTitleMerges", "## 1.0\n- a\n### Изменения\n- b", false, "1.0@-{Изменения:a,b}"},
        ParseCase{"EmptySectionDropped", "## 1.0\n### Добавлено\n### Исправлено\n- a", false,
            "1.0@-{Исправлено:a}"},
        ParseCase{"Continuation", "## 1.0\n- первая строка\n  вторая строка", false,
            "1.0@-{Изменения:первая строка вторая строка}"},
        ParseCase{"ContinuationAfterBlankLine", "## 1.0\n- первая\n\n  вторая", false,
            "1.0@-{Изменения:первая вторая}"},
        ParseCase{"TabIsNoContinuation", "## 1.0\n- первая\n\tвторая", false, "1.0@-{Изменения:первая}"},
        ParseCase{"IndentedMarkerIsNewItem", "## 1.0\n- a\n  - b", false, "1.0@-{Изменения:a,b}"},
        ParseCase{"StarAndDashOnly", "## 1.0\n* a\n- b\n+ c\n1. d", false, "1.0@-{Изменения:a,b}"},
        ParseCase{"BareMarkersChangeNothing", "## 1.0\n- a\n## \n##\n- b", false, "1.0@-{Изменения:a,b}"},
        ParseCase{"BareMarkerIndentedContinues", "## 1.0\n- a\n  -", false, "1.0@-{Изменения:a -}"},
        ParseCase{"IndentedHeader", "  ## 1.0\n- a", false, "1.0@-{Изменения:a}"},
        ParseCase{"HeaderWithDate", "## [1.2.0] - 2024-05-01\n- a", false, "1.2.0@2024-05-01{Изменения:a}"},
        ParseCase{"UnreleasedWithDate", "## [Unreleased] - 2024-05-01", false, "-@2024-05-01{}"},
        ParseCase{"NoDateInOtherShape", "## 1.2.0 (1.5.2024)", false, "1.2.0@-{}"},
        ParseCase{"PrefixedVersionIsUnreleased", "## v1.2\n## 1.4.0-beta\n## 1.4.0,", false,
            "-@-{} / -@-{} / -@-{}"},
        ParseCase{"TwoReleasesOfOneVersionKept", "## 1.0\n## 1.0", false, "1.0@-{} / 1.0@-{}"},
        ParseCase{"EveryLineBreak", "## 1.0\r\n- a\v- b\f- c\r- d\xC2\x85- e\xE2\x80\xA8- f\xE2\x80\xA9- g",
            false, "1.0@-{Изменения:a,b,c,d,e,f,g}"},
        ParseCase{"NoBreakSpaceTrimmed",
            "\xC2\xA0## 1.0\n-\xC2\xA0"
            "a\xC2\xA0",
            false, "1.0@-{}"},
        ParseCase{"TrimmedItemText", "## 1.0\n-   a  \n### \xC2\xA0Добавлено\xC2\xA0\n- b", false,
            "1.0@-{Изменения:a;Добавлено:b}"},
        ParseCase{"WholeExample",
            "# Changelog\n## [Не выпущено]\n- Новая настройка\n## [1.4.0] - 2025-03-02\n### Исправлено\n"
            "- Вставка **без форматирования**\n  больше не теряет перенос строки\n\n### Исправлено\n- Ещё",
            false,
            "-@-{Изменения:Новая настройка} / 1.4.0@2025-03-02{Исправлено:Вставка **без форматирования** "
            "больше не "
            "теряет перенос строки,Ещё}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The unreleased part has an id but cannot be looked up by it, because release searches by
// version.
TEST(Changelog, ReleaseIdentityAndLookup)
{
    const auto changelog
        = Changelog::parse("## [Не выпущено]\n## 1.5\n## 1.4\n## 1.3\n## 1.2\n## 1.4", false);
    EXPECT_EQ(changelog.releases[0].id(), "unreleased");
    EXPECT_FALSE(changelog.releases[0].isReleased());
    // Six headers less the unreleased one; the second 1.4 counts separately.
    EXPECT_EQ(changelog.released().size(), 5u);
    EXPECT_FALSE(changelog.release("unreleased"));
    EXPECT_EQ(changelog.release("1.4"), changelog.releases[2]);

    auto versions = [](const std::vector<Changelog::Release>& releases) {
        std::vector<std::string> ids;
        for (const auto& r : releases)
            ids.push_back(r.id());
        return ids;
    };
    // The lower bound is left out and the upper one included. Versions are compared by value, not
    // by place: the last 1.4 is taken although it stands below 1.2, and the result keeps the
    // file's order.
    EXPECT_EQ(
        versions(changelog.releasesAfter("1.2", "1.4")), (std::vector<std::string>{"1.4", "1.3", "1.4"}));
    EXPECT_TRUE(changelog.releasesAfter("1.4", "1.4").empty());
}

// The first text holds é as one code point, the second as e with a combining accent. Comparing
// bytes would call them different.
TEST(Changelog, TextsCompareByCanonicalEquivalence)
{
    EXPECT_EQ(
        Changelog::parse("## 1.0\n- caf\xC3\xA9", false), Changelog::parse("## 1.0\n- cafe\xCC\x81", false));
    // The same text differs by language, since the flag is kept and the default section title
    // changes with it.
    EXPECT_NE(Changelog::parse("## 1.0\n- a", false), Changelog::parse("## 1.0\n- a", true));
}

// Merging sections of one title used to compare each section with all before it; a release of
// many sections (a hostile or broken file) read for minutes.
TEST(Changelog, ManySectionsOfOneReleaseAreReadInOnePass)
{
    // The first and last titles are the same word in two Unicode forms, with 60000 distinct titles
    // between them. Merging them therefore needs a lookup that reaches back over the whole release
    // and treats both forms as one key.
    std::string text = "## 1.0\n### Caf\xC3\xA9\n- first\n";
    constexpr int kSections = 60000;
    for (int i = 0; i < kSections; ++i)
        text += "### " + std::to_string(i) + "\n- x\n";
    text += "### Cafe\xCC\x81\n- last\n";
    auto changelog = Changelog::parse(text, false);
    ASSERT_EQ(changelog.releases.size(), 1u);
    const auto& sections = changelog.releases[0].sections;
    // One section for each number plus the shared one; the last header adds none.
    ASSERT_EQ(sections.size(), size_t(kSections) + 1);
    EXPECT_EQ(sections[0].items, (std::vector<std::string>{"first", "last"}));
}

// The ending is matched with its letter case, so .EN.md is not taken as English.
TEST(Changelog, EnglishPath)
{
    EXPECT_TRUE(Changelog::isEnglishPath("/x/CHANGELOG.en.md"));
    EXPECT_FALSE(Changelog::isEnglishPath("/x/CHANGELOG.EN.md"));
    EXPECT_FALSE(Changelog::isEnglishPath("/x/CHANGELOG.md"));
}

// The two flags say which files exist in the folder, and readsEnglish which one is expected to be
// read.
struct BundleCase {
    const char* name;
    const char* language;
    bool russianFile;
    bool englishFile;
    std::optional<bool> readsEnglish; // none: no changelog
};

class ChangelogBundle : public testing::TestWithParam<BundleCase> { };

// Each file holds a single item naming its language, so the text read shows which file was opened,
// independently of the isEnglish flag.
TEST_P(ChangelogBundle, PicksTheFileByLanguage)
{
    test::TempDir folder;
    if (GetParam().russianFile)
        folder.write("CHANGELOG.md", "## 1.0\n- ru");
    if (GetParam().englishFile)
        folder.write("CHANGELOG.en.md", "## 1.0\n- en");
    const auto changelog = Changelog::bundled(folder.path(), GetParam().language);
    // Stops here on a mismatch, since the lines below would read an expected value that is not
    // there.
    ASSERT_EQ(changelog.has_value(), GetParam().readsEnglish.has_value());
    if (!changelog)
        return;
    EXPECT_EQ(changelog->isEnglish, *GetParam().readsEnglish);
    EXPECT_EQ(changelog->releases[0].sections[0].items[0], *GetParam().readsEnglish ? "en" : "ru");
}

// The fallback goes one way: English takes the Russian file when its own is absent, but Russian
// never takes the English one. A regional tag such as en-US counts as English.
INSTANTIATE_TEST_SUITE_P(Cases, ChangelogBundle,
    testing::Values(BundleCase{"EnglishBoth", "en-US", true, true, true},
        BundleCase{"EnglishOnlyRussianFile", "en", true, false, false},
        BundleCase{"RussianOnlyEnglishFile", "ru", false, true, std::nullopt},
        BundleCase{"RussianBoth", "ru", true, true, false},
        BundleCase{"None", "en", false, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// What's New shows the shipped entries: they say what the version does, in both languages, and
// name nothing of the other platform.
TEST(Changelog, TheShippedEntriesSayWhatTheVersionDoes)
{
    for (const char* language : {"ru", "en"}) {
        // Adds the language to failure messages, which would otherwise not tell the two passes
        // apart.
        SCOPED_TRACE(language);
        const auto changelog = Changelog::bundled(std::filesystem::path(kMainResourceFolder), language);
        ASSERT_TRUE(changelog) << "the program's resource folder holds no changelog";
        // Both shipped files must keep an entry for this version, or the test fails before it
        // reads an item.
        const auto release = changelog->release("0.1.0");
        ASSERT_TRUE(release);
        for (const auto& section : release->sections)
            for (const std::string& item : section.items) {
                // Both phrases are searched for in both languages, which also catches an item left
                // untranslated.
                for (const char* unready : {"не готов", "not ready"})
                    EXPECT_EQ(item.find(unready), std::string::npos) << item;
                // Comparing with an empty list, not just testing for emptiness, makes a failure
                // print the names found.
                EXPECT_EQ(test::otherPlatformNames(item), std::vector<std::string>()) << item;
            }
    }
}

// The bytes FF and FE cannot occur in UTF-8. One bad item makes the whole file count as absent,
// although its header is readable.
TEST(Changelog, FileThatIsNotUtf8GivesNone)
{
    test::TempDir folder;
    folder.write("CHANGELOG.md", "## 1.0\n- \xFF\xFE");
    EXPECT_FALSE(Changelog::bundled(folder.path(), "ru"));
}

} // namespace
