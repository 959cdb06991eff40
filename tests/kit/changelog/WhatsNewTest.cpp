/*
 * Checks which releases are announced after an update, when the last seen version is recorded, and
 * how the window renders items, dates and links. The fixture sets the running version and puts in
 * a presenter that only collects windows; its tests then read the labels of WhatsNew::window() and
 * the tracker's record. The view tests build a WhatsNewView directly and need no tracker. App
 * info, presenter, link opener and interface language outlive a single test, so whoever sets one
 * also puts it back.
 */
#include "kit/changelog/WhatsNew.h"

#include "kit/changelog/WhatsNewView.h"
#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/diagnostics/MainBundle.h"
#include "tests/kit/system/SystemFixture.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

using orvane::Changelog;
namespace WhatsNew = orvane::WhatsNew;

namespace {

class WhatsNewTest : public test::SystemTest {
protected:
    WhatsNewTest()
    {
        useVersion("1.4");
        // With this presenter a window is handed over but not put up, so a test that needs a
        // visible one calls show() itself.
        WhatsNew::setPresent([this](QWidget* window) { presented.push_back(window); });
    }
    // The presenter holds this, so it must be cleared before the fixture goes; the app info is
    // emptied so that the next test does not inherit a version.
    ~WhatsNewTest() override
    {
        WhatsNew::setPresent(nullptr);
        orvane::setMainAppInfo({});
    }

    // May be called again within a test to stand for an update, a build without a version or an
    // application without a name.
    static void useVersion(std::string version, std::string name = "Lexora")
    {
        base::AppInfo info;
        info.name = std::move(name);
        info.version = std::move(version);
        orvane::setMainAppInfo(info);
    }

    // The version headings of the window shown last.
    std::vector<std::string> shownVersions() const
    {
        std::vector<std::string> versions;
        for (auto* label : WhatsNew::window()->findChildren<QLabel*>()) {
            const auto text = label->text().toStdString();
            // Headings are told from other labels by their first word, so an item that began with
            // "Version " would be counted as well. The order is that of findChildren, and the
            // tests compare it too.
            if (text.starts_with("Version ") || text.starts_with("Версия "))
                versions.push_back(text);
        }
        return versions;
    }

    std::string heading() const
    {
        // The lookup goes by object name; if the view renames this label, findChild returns
        // nullptr.
        return WhatsNew::window()->findChild<QLabel*>("heading")->text().toStdString();
    }

    orvane::WhatsNewTracker tracker{&defaults, orvane::kLastSeenVersionKey};
    // Release 1.5 is newer than the running 1.4: it shows that the update window stops at the
    // current version while the history does not.
    std::optional<Changelog> changelog
        = Changelog::parse("## 1.5\n- e\n## 1.4 - 2025-03-02\n- d\n## 1.3\n- c\n## 1.2\n- b", true);
    std::vector<QWidget*> presented;
};

TEST_F(WhatsNewTest, FreshInstallRecordsItsVersionAndShowsNothing)
{
    // With no record yet, the running 1.4 is written down and nothing counts as news.
    WhatsNew::rememberIfFresh(tracker);
    EXPECT_EQ(tracker.lastSeenVersion(), "1.4");
    EXPECT_FALSE(WhatsNew::hasUpdate(changelog, tracker));
    WhatsNew::showIfUpdated(changelog, tracker);
    EXPECT_TRUE(presented.empty());

    // An existing record stays as it is. Overwriting 1.0 with 1.4 here would make an update look
    // like a fresh install and swallow its news.
    tracker.markSeen("1.0");
    WhatsNew::rememberIfFresh(tracker);
    EXPECT_EQ(tracker.lastSeenVersion(), "1.0");
}

TEST_F(WhatsNewTest, ShowsUnseenVersionsOnce)
{
    tracker.markSeen("1.2");
    EXPECT_TRUE(WhatsNew::hasUpdate(changelog, tracker));
    // Asking whether there is an update must not count as having seen it, or the window would
    // never come.
    EXPECT_EQ(tracker.lastSeenVersion(), "1.2");

    WhatsNew::showIfUpdated(changelog, tracker);
    ASSERT_EQ(presented.size(), 1u);
    // The range leaves out the last seen version and takes in the current one: after 1.2, running
    // 1.4, that is 1.4 and 1.3.
    EXPECT_EQ(shownVersions(), (std::vector<std::string>{"Version 1.4", "Version 1.3"}));
    EXPECT_EQ(heading(), "What's New in Lexora");
    EXPECT_EQ(WhatsNew::window()->size(), QSize(WhatsNew::kWindowWidth, WhatsNew::kWindowHeight));
    EXPECT_EQ(tracker.lastSeenVersion(), "1.4");

    // The first call has recorded 1.4, so the range is now empty.
    WhatsNew::showIfUpdated(changelog, tracker);
    EXPECT_EQ(presented.size(), 1u);
}

TEST_F(WhatsNewTest, NothingShownWithoutAnEntryForTheCurrentVersionRange)
{
    useVersion("1.3");
    tracker.markSeen("1.2");
    // Nothing lies above 1.2 and up to 1.3: 1.2 has been seen and 1.4 is still to come. The record
    // moves to 1.3 all the same.
    const auto gap = Changelog::parse("## 1.4\n- d\n## 1.2\n- b", false);
    WhatsNew::showIfUpdated(gap, tracker);
    EXPECT_TRUE(presented.empty());
    EXPECT_EQ(tracker.lastSeenVersion(), "1.3");
}

TEST_F(WhatsNewTest, NoChangelogRecordsWithoutWindowAndHistorySaysSo)
{
    tracker.markSeen("1.2");
    EXPECT_FALSE(WhatsNew::hasUpdate(std::nullopt, tracker));
    WhatsNew::showIfUpdated(std::nullopt, tracker);
    EXPECT_TRUE(presented.empty());
    EXPECT_EQ(tracker.lastSeenVersion(), "1.4");

    // Unlike the update window, the history is asked for by hand, so it opens even with nothing to
    // list and says so.
    WhatsNew::showHistory(std::nullopt);
    ASSERT_EQ(presented.size(), 1u);
    bool saysEmpty = false;
    for (auto* label : WhatsNew::window()->findChildren<QLabel*>())
        saysEmpty = saysEmpty || label->text() == "Nothing here yet.";
    EXPECT_TRUE(saysEmpty);
    EXPECT_EQ(WhatsNew::window()->windowTitle(), "Change History");
}

// A build that carries no version must not overwrite the real record.
TEST_F(WhatsNewTest, BuildWithoutVersionWritesNothing)
{
    useVersion("");
    EXPECT_EQ(WhatsNew::currentVersion(), "0");
    WhatsNew::rememberIfFresh(tracker);
    EXPECT_FALSE(tracker.lastSeenVersion());

    // An existing record survives too. Were "0" written over 1.2, the next build with a proper
    // version would announce 1.2 and everything below it again.
    tracker.markSeen("1.2");
    WhatsNew::showIfUpdated(changelog, tracker);
    EXPECT_TRUE(presented.empty());
    EXPECT_EQ(tracker.lastSeenVersion(), "1.2");
}

TEST_F(WhatsNewTest, HistoryReplacesTheOpenWindowAndLeavesTheRecord)
{
    tracker.markSeen("1.2");
    WhatsNew::showIfUpdated(changelog, tracker);
    ASSERT_EQ(presented.size(), 1u);
    // The presenter only collects, so the first window is shown here by hand; the history then has
    // an open window to replace.
    presented[0]->show();
    WhatsNew::showHistory(changelog);
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(shownVersions(),
        (std::vector<std::string>{"Version 1.5", "Version 1.4", "Version 1.3", "Version 1.2"}));
    EXPECT_EQ(tracker.lastSeenVersion(), "1.4");

    // The window has to be visible first, or isVisible() would be false whether or not the button
    // closes it.
    WhatsNew::window()->show();
    WhatsNew::window()->findChild<QPushButton*>("gotIt")->click();
    EXPECT_FALSE(WhatsNew::window()->isVisible());
}

TEST_F(WhatsNewTest, HeadingWithoutAppNameIsThePlainTitle)
{
    useVersion("1.4", "");
    WhatsNew::showHistory(changelog);
    EXPECT_EQ(heading(), "Change History");
}

TEST_F(WhatsNewTest, UnreleasedReleaseShowsDash)
{
    WhatsNew::showHistory(Changelog::parse("## 1.0\n- a", false));
    // The parser is told false, yet the label reads "Version": the view does not take its words
    // from that flag.
    orvane::WhatsNewView view("t", Changelog::parse("## Unreleased\n- a", false).releases, {});
    bool dash = false;
    for (auto* label : view.findChildren<QLabel*>())
        dash = dash || label->text() == "Version —";
    EXPECT_TRUE(dash);
}

TEST(WhatsNewView, ItemMarkdown)
{
    struct Case {
        const char* item;
        const char* html;
    };
    // Code spans are settled before emphasis, so ** inside backticks stays as typed and only < and
    // > are escaped. A link whose scheme is not accepted stays as its source text, escaped. The
    // double space in the last case survives because of pre-wrap.
    const Case cases[] = {
        {"Вставка **без форматирования**", "Вставка <b>без форматирования</b>"},
        {"*курсив* и ~~старое~~", "<i>курсив</i> и <s>старое</s>"},
        {"`**x** <y>` **z**", "<span style=\"font-weight:600\">**x** &lt;y&gt;</span> <b>z</b>"},
        {"[сайт](https://lexora.app/a?b=1&c=2)", "<a href=\"https://lexora.app/a?b=1&amp;c=2\">сайт</a>"},
        {"[x](javascript:\"alert\")", "[x](javascript:&quot;alert&quot;)"},
        {"a < b  **", "a &lt; b  **"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvane::WhatsNewView::markdown(c.item),
            std::string("<span style=\"white-space:pre-wrap\">") + c.html + "</span>")
            << c.item;
}

// A release's date reads as the interface's language writes dates; what is no real date stays.
TEST(WhatsNewView, DatesAreWrittenInTheInterfacesLanguage)
{
    struct Case {
        const char* language;
        const char* date;
        const char* shown;
    };
    // The 30th of February and a 13th month have the right shape but name no day, so they come
    // back unchanged.
    const Case cases[] = {
        {"ru", "2026-12-14", "14 декабря 2026 г."},
        {"ru", "2024-03-01", "1 марта 2024 г."},
        {"en", "2026-12-14", "December 14, 2026"},
        {"ru", "2026-02-30", "2026-02-30"},
        {"ru", "2026-13-01", "2026-13-01"},
        {"ru", "٢٠٢٦-١٢-١٤", "٢٠٢٦-١٢-١٤"}, // digits of another script match the parser's \d
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.date);
        orvane::DiagnosticsTexts::setApplicationLanguages({c.language});
        EXPECT_EQ(orvane::WhatsNewView::dateText(c.date), c.shown);
    }
    // And on screen, beside its version.
    orvane::DiagnosticsTexts::setApplicationLanguages({"ru"});
    // The brackets round the version belong to the source. The date must be the whole text of some
    // label, since contains() on a string list compares entire entries.
    orvane::WhatsNewView view("t", Changelog::parse("## [1.2] - 2026-12-14\n- a", false).releases, {});
    QStringList texts;
    for (auto* label : view.findChildren<QLabel*>())
        texts << label->text();
    orvane::DiagnosticsTexts::setApplicationLanguages({});
    EXPECT_TRUE(texts.contains("14 декабря 2026 г.")) << texts.join(" | ").toStdString();
}

// A placeholder name in a code span keeps the width of the sentence's spaces: in a monospaced
// font «{Выделенный текст}» reads with a double space.
TEST(WhatsNewView, CodeSpansKeepTheSpacesOfTheText)
{
    orvane::WhatsNewView view(
        "t", Changelog::parse("## [1.2] - 2026-12-14\n- Переменные `{Выделенный текст}` и `{Дата}`", false).releases, {});
    QLabel* item = nullptr;
    for (auto* label : view.findChildren<QLabel*>())
        if (label->text().contains("Выделенный"))
            item = label;
    ASSERT_TRUE(item);
    // Lays out the label's own HTML again in the label's font, so that the font each piece of text
    // ends up with can be measured.
    QTextDocument document;
    document.setDefaultFont(item->font());
    document.setHtml(item->text());
    const qreal textSpace = QFontMetricsF(item->font()).horizontalAdvance(' ');
    bool found = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (!fragment.fragment().text().contains("Выделенный"))
                continue;
            found = true;
            // The fragment's format holds only what the HTML sets; resolve() takes the rest from
            // the label's font. The allowance of a quarter leaves room for a heavier weight, while
            // a monospaced space is as wide as that font's letters.
            const QFont font = fragment.fragment().charFormat().font().resolve(item->font());
            EXPECT_LT(QFontMetricsF(font).horizontalAdvance(' '), textSpace * 1.25)
                << font.family().toStdString() << " against " << item->font().family().toStdString();
        }
    // Without this the test would pass with nothing measured if the text ended up in no fragment.
    EXPECT_TRUE(found);
}

TEST(WhatsNewView, LinksOpenOnlyHttpAndHttps)
{
    std::vector<std::string> opened;
    orvane::WhatsNewView::setLinkOpener([&](const std::string& url) { opened.push_back(url); });
    for (const char* url : {"https://lexora.app/notes", "http://example.org"})
        EXPECT_TRUE(orvane::WhatsNewView::openLink(url)) << url;
    for (const char* url :
        {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org", "https://", "lexora.app"})
        EXPECT_FALSE(orvane::WhatsNewView::openLink(url)) << url;
    // The opener holds a reference to the local vector, so it must go before the vector does.
    orvane::WhatsNewView::setLinkOpener(nullptr);
    // The return values alone would not show whether a refused address had still reached the
    // opener.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://lexora.app/notes", "http://example.org"}));
}

} // namespace

// A settings window's line holds about eighty characters; fifty is where reading starts to stutter.
constexpr qsizetype kMinCharactersPerLine = 50;

// At the window's own size the shipped news read in full lines, not a few words to a line.
TEST(WhatsNewView, TheShippedNewsReadInFullLinesAtTheDefaultSize)
{
    const auto changelog = Changelog::bundled(std::filesystem::path(orvane::kMainResourceFolder), "ru");
    ASSERT_TRUE(changelog);
    orvane::WhatsNewView view("Что нового в Lexora", changelog->released(), {});
    view.resize(WhatsNew::kWindowWidth, WhatsNew::kWindowHeight);
    // The window is laid out as a shown one without appearing on screen. The label heights below
    // are read only after processEvents() has let the pending layout run.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QCoreApplication::processEvents();
    size_t items = 0;
    for (QLabel* label : view.findChildren<QLabel*>()) {
        // Counts the characters a reader sees, not the tags. Short texts are left out, since a
        // half-empty last line would weigh too much in their average.
        const QString plain = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        if (!label->wordWrap() || plain.size() < 150)
            continue;
        ++items;
        // Height over line spacing gives the number of lines, and max keeps the divisor above
        // zero. An item of 180 characters on 3 lines gives 60 and passes; on 4 lines it gives 45
        // and fails.
        const int lines = std::max(1, label->height() / label->fontMetrics().lineSpacing());
        EXPECT_GE(plain.size() / lines, kMinCharactersPerLine)
            << lines << " lines for " << plain.size() << " characters: " << plain.toStdString();
    }
    // Guards against a loop that skipped every label.
    EXPECT_GT(items, 0u);
}
