/*
 * Checks how a result state turns into the status line, footer commands, answer text and visible
 * parts of the result screen. The first two tests call static functions that need no widget; the
 * others put a state into the runner and read the shown view. Most of them redraw at once through
 * the fixture's show(), while the last also feeds the runner alone to exercise the delayed
 * drawing. States are built from a few helpers and then changed one flag at a time.
 */
#include "app/panel/ResultView.h"

#include "app/panel/AnswerBrowser.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/ErrorBox.h"
#include "app/panel/PanelFooterBar.h"
#include "app/panel/SkeletonLines.h"
#include "app/panel/SourceQuote.h"
#include "tests/app/panel/PanelTesting.h"
#include "tests/app/panel/PanelViewTesting.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolButton>

using namespace lexora;
using State = AIRunner::ResultState;

namespace {

// The base for the other states: a successful answer that can be inserted, with the remaining
// fields at their defaults.
State finished(std::string text = "Готовый ответ")
{
    State state;
    state.title = "Перевод";
    state.icon = "globe";
    state.text = std::move(text);
    state.modelName = "Claude Haiku";
    return state;
}

// Empty text stands for a request that has not produced its first fragment yet.
State running(std::string text = "")
{
    State state = finished(std::move(text));
    state.isRunning = true;
    return state;
}

// The text is empty, so the error is the sole content. Tests that need an error beside an answer
// set the field themselves.
State failed(bool canRetry = true)
{
    State state = finished("");
    state.error = "Не удалось подключиться к серверу";
    state.canRetry = canRetry;
    return state;
}

// Joins a title and its keys with spaces, in the same form as test::footerCommands, so
// expectations read alike for computed commands and for real buttons.
std::vector<std::string> titles(const std::vector<ResultView::Command>& commands)
{
    std::vector<std::string> out;
    for (const auto& command : commands) {
        std::string line = command.title.toStdString();
        for (const QString& key : command.keys)
            line += " " + key.toStdString();
        out.push_back(line);
    }
    return out;
}

class ResultViewTest : public test::PanelTest {
protected:
    ResultViewTest()
    {
        view.resize(520, 460);
        test::showOffscreen(view);
    }

    // Hands the state to the runner, then refreshes the view directly so that a test need not wait
    // for the next frame. The event turn lets visibility and layout settle.
    void show(const State& state)
    {
        runner.show(state);
        view.refresh();
        QApplication::processEvents();
    }

    std::string status() const { return view.findChild<QLabel*>("resultStatus")->text().toStdString(); }
    // Gives false both for a hidden widget and for one that does not exist, so a misspelt name
    // would let an EXPECT_FALSE pass unnoticed.
    bool shown(const char* name) const
    {
        auto* widget = view.findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(&view);
    }

    // Must stay above the view, which is constructed with it and has to be destroyed before it.
    AIRunner runner{model, std::make_shared<test::BoldReader>()};
    // One entry per request to open the settings. An empty optional means that no particular
    // section was asked for.
    std::vector<std::optional<SettingsSection>> settings;
    int backs = 0;
    // Going back and opening the settings are recorded; the other two callbacks do nothing in
    // these tests.
    ResultView view{runner,
        {[this] { ++backs; }, [this](std::optional<SettingsSection> s) { settings.push_back(s); }, [] {},
            [](int64_t) {}}};
};

} // namespace

TEST(ResultView, FooterCommandsByState)
{
    State insertable = finished();
    State informational = finished();
    informational.isInfo = true;
    State readOnly = finished();
    readOnly.canInsert = false;
    State stopped = finished("часть");
    stopped.stopped = true;
    State infoFailed = failed();
    infoFailed.isInfo = true;
    using V = std::vector<std::string>;
    // Each row holds a state, the follow-up text, the selected text and the expected footer. While
    // running, stopping is the one command. A selection turns inserting into replacing, and a
    // follow-up turns the main command into refining, even for a read-only result. Blank text
    // counts as none in both fields: a selection of " \n " still gives inserting. A failed
    // informational result offers no retry although its canRetry is true.
    const std::tuple<State, std::string, std::string, V> cases[] = {
        {running(), "", "", {"Остановить esc"}},
        {running("начало"), "", "выделение", {"Остановить esc"}},
        {failed(true), "", "", {"Повторить Ctrl R", "Ещё Ctrl K"}},
        {failed(false), "", "", {"Ещё Ctrl K"}},
        {infoFailed, "", "", {"Ещё Ctrl K"}},
        {insertable, "", "выделение", {"Заменить ↵", "Копировать Ctrl C", "Ещё Ctrl K"}},
        {insertable, "", "", {"Вставить ↵", "Копировать Ctrl C", "Ещё Ctrl K"}},
        {insertable, "", " \n ", {"Вставить ↵", "Копировать Ctrl C", "Ещё Ctrl K"}},
        {informational, "", "выделение", {"Скопировать ↵", "Ещё Ctrl K"}},
        {readOnly, "", "", {"Скопировать ↵", "Ещё Ctrl K"}},
        {insertable, "короче", "", {"Уточнить ↵", "Копировать Ctrl C", "Ещё Ctrl K"}},
        {insertable, "  \t", "", {"Вставить ↵", "Копировать Ctrl C", "Ещё Ctrl K"}},
        {readOnly, "короче", "", {"Уточнить ↵", "Ещё Ctrl K"}},
        {stopped, "", "", {"Вставить ↵", "Копировать Ctrl C", "Ещё Ctrl K"}},
    };
    for (const auto& [state, followUp, selection, expected] : cases)
        EXPECT_EQ(titles(ResultView::commands(state, followUp, selection)), expected)
            << state.text << " / " << followUp << " / " << selection;
}

TEST(ResultView, StatusByState)
{
    // Both flags are set here: the promise to paste takes precedence over the plain running
    // status.
    State autoPaste = running();
    autoPaste.autoPaste = true;
    State stopped = finished("часть");
    stopped.stopped = true;
    State readOnly = finished();
    readOnly.canInsert = false;
    // Informational and not insertable at once. It must read as done, not as read-only, so the
    // informational flag has to be considered first.
    State info = finished();
    info.isInfo = true;
    info.canInsert = false;
    const std::pair<State, const char*> cases[] = {{autoPaste, "Вставлю, как только будет готово"},
        {running(), "Пишу ответ…"}, {failed(), "Не получилось"}, {stopped, "Остановлено"},
        {readOnly, "Здесь текст не редактируется"}, {info, "Готово"}, {finished(), "Готово"}};
    for (const auto& [state, text] : cases)
        EXPECT_EQ(ResultView::status(state).text, QString(text)) << text;
}

TEST_F(ResultViewTest, WaitingLinesGiveWayToTheTextAndItsCursor)
{
    show(running());
    EXPECT_TRUE(shown("skeletonLines"));
    EXPECT_FALSE(shown("resultAnswer"));
    EXPECT_TRUE(shown("resultBusy"));
    EXPECT_EQ(status(), "Пишу ответ…");
    test::snapshot(view, "result-waiting");

    // The first fragment replaces the waiting lines. While the answer runs, a space and a cursor
    // mark follow the text, and the line break in the source is drawn as a sign so that the quote
    // stays on one line.
    State streaming = running("Первые слова");
    streaming.source = "исходный\nтекст";
    show(streaming);
    EXPECT_FALSE(shown("skeletonLines"));
    EXPECT_TRUE(shown("resultAnswer"));
    EXPECT_EQ(view.answer()->toPlainText(), "Первые слова ▍");
    EXPECT_EQ(test::childOf<SourceQuote>(view)->textLabel()->fullText().toStdString(), "исходный ⏎ текст");
    EXPECT_FALSE(shown("followUp"));
    test::snapshot(view, "result-streaming");

    // This state has no source, so the quote must disappear along with the cursor mark and the
    // busy sign.
    show(finished("Первые слова и конец"));
    EXPECT_EQ(view.answer()->toPlainText(), "Первые слова и конец");
    EXPECT_FALSE(shown("resultBusy"));
    EXPECT_TRUE(shown("resultModel"));
    EXPECT_FALSE(shown("sourceQuote"));
    // The search for labels includes hidden ones, so their text format is checked too.
    test::expectPlainLabels(view);
}

TEST_F(ResultViewTest, MarkdownShowsInlineFormsOnlyAndKeepsTheRestAsTyped)
{
    State markdown = finished("# Заголовок\n- **жирное** слово\n> цитата");
    markdown.isMarkdown = true;
    show(markdown);
    // The heading, list and quote marks survive as typed, while the asterisks around the bold word
    // are gone.
    EXPECT_EQ(view.answer()->toPlainText(), "# Заголовок\n- жирное слово\n> цитата");
    bool bold = false;
    // A fragment is a run of characters with one format, so a bold word in the middle of a line
    // forms a fragment of its own. If no such fragment exists, the flag stays false and the test
    // fails as well.
    for (auto block = view.answer()->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == "жирное")
                bold = it.fragment().charFormat().fontWeight() >= QFont::Bold;
    EXPECT_TRUE(bold);

    // The same text with the flag off must keep its asterisks, so formatting depends on the flag
    // and not on what the text looks like.
    State plain = markdown;
    plain.isMarkdown = false;
    show(plain);
    EXPECT_EQ(view.answer()->toPlainText(), "# Заголовок\n- **жирное** слово\n> цитата");
}

TEST_F(ResultViewTest, DataIsNeverReadAsRichText)
{
    // Each field that may carry outside data gets markup of its own. If a widget interpreted it,
    // the tags would vanish from the text read back below.
    State html = finished("<b>не жирный</b><img src=\"file:///etc/passwd\">");
    html.title = "<i>Заголовок</i>";
    html.modelName = "<u>модель</u>";
    html.source = "<h1>источник</h1>";
    html.error = "<html><body>502 Bad Gateway</body></html>";
    show(html);
    EXPECT_EQ(view.answer()->toPlainText().toStdString(), html.text);
    EXPECT_EQ(view.findChild<QLabel*>("resultTitle")->text(), "<i>Заголовок</i>");
    EXPECT_EQ(test::childOf<ErrorBox>(view)->textLabel()->text().toStdString(), *html.error);
    test::expectPlainLabels(view);
}

TEST_F(ResultViewTest, OnlyWebAndMailLinksOpen)
{
    std::vector<QUrl> opened;
    // Replaces the opener with a recorder, so the test launches no browser or mail program.
    view.answer()->openLink = [&](const QUrl& url) { opened.push_back(url); };
    // Emits the signal a click would emit. The last address is in capitals because a scheme is
    // case-insensitive; QUrl lowers it while parsing.
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "tel:100",
             "https://example.org", "http://example.org", "mailto:a@b.org", "HTTPS://EXAMPLE.ORG"})
        view.answer()->anchorClicked(QUrl(url));
    EXPECT_EQ(opened,
        (std::vector<QUrl>{QUrl("https://example.org"), QUrl("http://example.org"), QUrl("mailto:a@b.org"),
            QUrl("HTTPS://EXAMPLE.ORG")}));
    // With this property on, QTextBrowser would follow a clicked link by itself, past the filter
    // tested above.
    EXPECT_FALSE(view.answer()->openLinks());
}

TEST_F(ResultViewTest, ErrorsOfferRetryAndTheWayToTheKey)
{
    State missingKey = failed();
    missingKey.needsKey = true;
    show(missingKey);
    EXPECT_EQ(status(), "Не получилось");
    EXPECT_TRUE(shown("errorBox"));
    EXPECT_FALSE(shown("followUp"));
    auto* link = view.findChild<QToolButton*>("openAISettings");
    ASSERT_TRUE(link->isVisibleTo(&view));
    // The link beside the error leads straight to the AI section, unlike the footer's button
    // below, which names no section.
    link->click();
    EXPECT_EQ(settings, (std::vector<std::optional<SettingsSection>>{SettingsSection::ai}));
    test::snapshot(view, "result-failed-key");

    show(failed(false));
    // The same pointer is used after the second state, so the view has to hide the link, not
    // delete it.
    EXPECT_FALSE(link->isVisibleTo(&view));
    EXPECT_EQ(test::footerCommands(*view.footer()), (std::vector<std::string>{"Ещё Ctrl K"}));
    test::snapshot(view, "result-failed");

    view.footer()->settingsButton()->click();
    EXPECT_EQ(settings.back(), std::nullopt);
    view.findChild<QToolButton*>("resultBack")->click();
    EXPECT_EQ(backs, 1);
}

TEST_F(ResultViewTest, FollowUpFieldAppearsAndTakesTheFocusWhenTheAnswerIsReady)
{
    show(running("пишу"));
    EXPECT_FALSE(shown("followUp"));
    show(finished("готово"));
    EXPECT_TRUE(shown("followUp"));
    // The focus must move without a click, so that the user can type a correction as soon as the
    // answer is ready.
    EXPECT_EQ(view.focusWidget(), view.followUpEdit());
    EXPECT_EQ(view.followUpEdit()->placeholderText(), "Попросить изменить: короче, на «ты», без эмодзи…");

    QTest::keyClicks(view.followUpEdit(), "  ");
    // The runner keeps the spaces exactly as typed. Blank input is disregarded when the footer is
    // chosen, so the first command is still inserting.
    EXPECT_EQ(*runner.followUp, "  ");
    EXPECT_EQ(test::footerCommands(*view.footer())[0], "Вставить ↵");
    // Adds the word after the two spaces already typed. The field is no longer blank, and the main
    // command changes at once, without a new state being shown.
    view.followUpEdit()->insert("короче");
    EXPECT_EQ(test::footerCommands(*view.footer())[0], "Уточнить ↵");
    EXPECT_TRUE(test::childOf<KeyCap>(view)->isVisibleTo(&view));
    test::snapshot(view, "result-follow-up");

    // Informational results and stops that left nothing offer no follow-up.
    State info = finished("Слов: 3");
    info.isInfo = true;
    show(info);
    EXPECT_FALSE(shown("followUp"));
    EXPECT_FALSE(shown("resultModel"));
    EXPECT_EQ(status(), "Готово");
    test::snapshot(view, "result-info");
}

TEST_F(ResultViewTest, OneSnapshotPerStatusAndFooterRow)
{
    State autoPaste = running("начало ответа");
    autoPaste.autoPaste = true;
    State stopped = finished("часть ответа");
    stopped.stopped = true;
    State readOnly = finished("ответ");
    readOnly.canInsert = false;
    const std::pair<State, const char*> states[]
        = {{autoPaste, "result-status-autopaste"}, {stopped, "result-status-stopped"},
            {readOnly, "result-status-readonly"}, {finished(), "result-status-done"}};
    // Nothing is asserted in this loop; it produces pictures when a snapshot folder is set.
    // StatusByState checks the wording.
    for (const auto& [state, name] : states) {
        show(state);
        test::snapshot(view, name);
    }
    // The context text is set before the state is shown, so the footer is built with a selection
    // present and offers replacing.
    view.setContextText("выделенный текст");
    show(finished());
    EXPECT_EQ(test::footerCommands(*view.footer())[0], "Заменить ↵");
    test::snapshot(view, "result-footer-replace");
}

TEST_F(ResultViewTest, StreamingKeepsTheScrollPositionAndDrawsOncePerFrame)
{
    // Eighty lines overflow the 460-pixel view, which leaves room to scroll.
    std::string text;
    for (int i = 0; i < 80; ++i)
        text += "Строка ответа номер " + std::to_string(i) + "\n";
    show(running(text));
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    // The new state begins with the same text and is longer, as during streaming. Rewriting the
    // answer must not throw the reader back to the top or down to the end.
    show(running(text + "ещё немного текста\n"));
    EXPECT_EQ(bar->value(), 100);

    // A burst of fragments within one frame is drawn once, after the frame.
    runner.show(running(text + "а"));
    runner.show(running(text + "аб"));
    runner.show(running(text + "абв"));
    // No events have been processed since the burst, so the view must still hold the earlier text.
    EXPECT_FALSE(view.answer()->toPlainText().contains("абв"));
    // Runs the event loop for up to a second until the delayed drawing happens. The last of the
    // three states must win, with the cursor mark after it.
    QTRY_VERIFY_WITH_TIMEOUT(view.answer()->toPlainText().contains("абв ▍"), 1000);
}
