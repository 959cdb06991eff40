/*
 * Pins both renderings of a parsed changelog, the HTML page and the plain text. Each case runs
 * source text through Changelog::parse and compares the exact string ReleaseNotes returns for the
 * releases. The HTML cases look only at what follows the style sheet, so the styling can change
 * without touching them; a few looser checks cover the page's head.
 */
#include "kit/changelog/ReleaseNotes.h"

#include <gtest/gtest.h>

using orvane::Changelog;
namespace ReleaseNotes = orvane::ReleaseNotes;

namespace {

// Without the npos check, end + 8 would wrap round to 7 and cut into a page that has no style
// sheet. The closing tag itself is 8 characters long.
std::string body(const std::string& page)
{
    const auto end = page.find("</style>");
    return end == std::string::npos ? page : page.substr(end + 8);
}

TEST(ReleaseNotes, HtmlMarksUpItemsAndEscapes)
{
    struct Case {
        const char* changelog;
        bool english;
        const char* expected;
    };
    // Items that stand before any section get the heading "Changes", unpaired marks stay as text,
    // and quotes are not escaped. A release without a version shows a dash.
    const Case cases[] = {
        {"## 1.2 - 2024-05-01\n### Исправлено\n- Команда `paste` вставляет **без форматирования**", false,
            "<h2>Версия 1.2 · 2024-05-01</h2><h3>Исправлено</h3><ul><li>Команда <code>paste</code> вставляет "
            "<b>без форматирования</b></li></ul>"},
        {"## 1.0\n### A<b>\n- a < b & c \"q\"", false,
            "<h2>Версия 1.0</h2><h3>A&lt;b&gt;</h3><ul><li>a &lt; b &amp; c \"q\"</li></ul>"},
        {"## 1.0\n- lone ** and ` stay", true,
            "<h2>Version 1.0</h2><h3>Changes</h3><ul><li>lone ** and ` stay</li></ul>"},
        {"## Unreleased", true, "<h2>Version —</h2>"},
        {"## Unreleased", false, "<h2>Версия —</h2>"},
        {"", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(body(ReleaseNotes::html(Changelog::parse(c.changelog, c.english).releases, c.english)),
            c.expected)
            << c.changelog;
    const auto page = ReleaseNotes::html({}, false);
    EXPECT_TRUE(page.starts_with("<!doctype html><meta charset=\"utf-8\"><style>"));
    EXPECT_NE(page.find("prefers-color-scheme:dark"), std::string::npos);
    EXPECT_EQ(page.find("<body"), std::string::npos);
}

TEST(ReleaseNotes, TextKeepsItemsAsWritten)
{
    const auto changelog = Changelog::parse(
        "## 1.1 - 2024-06-01\n### Добавлено\n- a < b & **c**\n- d\n### Исправлено\n- e\n## 1.0", false);
    // A blank line parts two releases, no newline ends the text, and a release without items is
    // its heading alone.
    EXPECT_EQ(ReleaseNotes::text(changelog.releases, false),
        "Версия 1.1 · 2024-06-01\nДобавлено:\n• a < b & **c**\n• d\nИсправлено:\n• e\n\nВерсия 1.0");
    EXPECT_EQ(ReleaseNotes::text({}, true), "");
}

} // namespace
