/*
 * Runs a real panel engine under an offscreen root view and checks that the widgets track it. A
 * test changes the engine or sends input to the widgets, then compares what the screens show with
 * the engine's own answers. The rows and the currency conversions come from the fixture, so a test
 * decides what is listed and when late rows arrive. Rows must be added before the panel is opened,
 * because opening is what collects them.
 */
#include "app/panel/PanelRootView.h"

#include "app/panel/ActionListView.h"
#include "app/panel/EmojiGridView.h"
#include "app/panel/PanelDragHandle.h"
#include "app/panel/PanelEngine.h"
#include "app/panel/PanelListModel.h"
#include "app/panel/PanelSearchField.h"
#include "app/panel/ResultView.h"
#include "tests/app/panel/PanelTesting.h"
#include "tests/app/panel/PanelViewTesting.h"

#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

using namespace lexora;
using Section = PanelItem::Section;
using namespace std::chrono_literals;

namespace {

class PanelRootViewTest : public test::PanelTest {
protected:
    // Showing the root here gives it a native window and real geometry, which the focus, scroll
    // bar and mouse checks below depend on.
    PanelRootViewTest()
    {
        root.setPalette(QApplication::palette());
        test::showOffscreen(root);
    }

    // Opens the list as if `text` had been captured from another application. The event turn at
    // the end lets pending layout and focus changes settle before a test reads the widgets.
    void open(std::string text)
    {
        CapturedContext context;
        context.text = std::move(text);
        context.appName = "Редактор";
        panel.prepareList(context);
        QApplication::processEvents();
    }
    // Reads the titles from the list's row model, not from the engine, so comparing the two shows
    // that the view has caught up.
    std::vector<std::string> shownTitles()
    {
        std::vector<std::string> out;
        PanelListModel* rows = root.listScreen()->rows();
        for (int i = 0; i < rows->rowCount(); ++i)
            out.push_back(rows->item(i).title);
        return out;
    }

    // The order matters: ScreensFollowTheModel activates row 1 and expects the statistics there.
    // The wheel test appends its own rows before calling open().
    std::vector<PanelItem> offered = {
        {PanelItemID::transform("uppercase"), Section::transform, "Верхний регистр", std::nullopt,
            "textformat", PanelItem::Kind::transform(TextTransform::uppercase), std::nullopt},
        {PanelItemID::stats(), Section::other, "Статистика текста", std::nullopt, "number",
            PanelItem::Kind::stats(), std::nullopt},
    };
    // The currency rows of the last opening, delivered when the test says.
    std::function<void(std::vector<CurrencyRates::Conversion>)> deliverRates;
    // The currency service stores its completion callback instead of answering, so no rates arrive
    // until a test calls deliverRates. The last lambda returns a copy of `offered` as it stands at
    // the time of the call. Both lambdas reach into the fixture, so the two members above must be
    // declared before the engine.
    PanelEngine panel{model, std::make_shared<test::BoldReader>(),
        PanelEngine::CurrencyService{[this](double, const std::string&, const std::vector<std::string>&,
                                         auto done) { deliverRates = std::move(done); },
            "курсы"},
        [this](const CapturedContext&, AppModel&) { return offered; }};
    // Declared after the engine it is built on, so it is also destroyed first.
    PanelRootView root{panel};
};

} // namespace

TEST_F(PanelRootViewTest, TheListFollowsTheModelAndTypingReachesIt)
{
    open("выделенный текст");
    EXPECT_EQ(root.current(), root.listScreen());
    std::vector<std::string> expected;
    // The expected titles are taken from the engine, so the check holds whatever rows it adds to
    // the offered ones.
    for (const PanelItem& item : panel.visibleItems())
        expected.push_back(item.title);
    EXPECT_EQ(shownTitles(), expected);
    EXPECT_EQ(root.listScreen()->rows()->selection(), 0);
    EXPECT_EQ(root.listScreen()->focusWidget(), root.listScreen()->searchField()->edit());

    panel.moveSelection(1);
    EXPECT_EQ(root.listScreen()->rows()->selection(), 1);

    // The keys go to the line edit itself, so this covers the way from the widget to the engine's
    // query and back to the rows. The row that passes the query to the language model must come
    // last.
    QTest::keyClicks(root.listScreen()->searchField()->edit(), "2+2");
    EXPECT_EQ(panel.query(), "2+2");
    EXPECT_EQ(shownTitles().back(), "Спросить ИИ: 2+2");
    test::snapshot(root, "panel-list");
}

TEST_F(PanelRootViewTest, ScreensFollowTheModel)
{
    open("выделенный текст");
    // The answer and emoji screens are built when first shown.
    EXPECT_EQ(root.resultScreen(), nullptr);
    EXPECT_EQ(root.emojiScreen(), nullptr);
    panel.activate(int64_t(1)); // the statistics: a ready-made result
    QApplication::processEvents();
    EXPECT_EQ(root.screen(), PanelRootView::Screen::result);
    EXPECT_EQ(root.current(), root.resultScreen());
    test::snapshot(root, "panel-result");

    panel.toggleActionsMenu();
    EXPECT_TRUE(root.resultScreen()->menu()->isVisible());
    // No event turn follows this call or prepareEmoji below: the current screen has to change
    // before the call returns.
    panel.backToList();
    EXPECT_EQ(root.current(), root.listScreen());

    panel.prepareEmoji(CapturedContext{});
    EXPECT_EQ(root.current(), root.emojiScreen());
}

TEST_F(PanelRootViewTest, AWheelScrollStaysUntilTheSelectionMovesOrTheSearchChanges)
{
    // Thirty extra rows make the list taller than its viewport. Without them the scroll bar would
    // have no range to test.
    for (int i = 0; i < 30; ++i)
        offered.push_back({PanelItemID::dynamic("row" + std::to_string(i)), Section::transform,
            "Строка " + std::to_string(i), std::nullopt, "textformat", PanelItem::Kind::stats(), std::nullopt});
    // The last field is the reason the row can't be used. Activating such a row raises a notice
    // instead of a result.
    offered.push_back({PanelItemID::dynamic("unavailable"), Section::transform, "Строка без текста",
        std::nullopt, "textformat", PanelItem::Kind::stats(), "Нужен выделенный текст"});
    open("100 USD");
    // Opening with an amount of money must have asked for rates. Calling an empty std::function
    // would throw, so the test stops here if it has not.
    ASSERT_TRUE(deliverRates);
    QScrollBar* bar = root.listScreen()->list()->verticalScrollBar();
    // A scroll bar clamps its value to the maximum, so 200 is a usable position only if the range
    // goes beyond it.
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200); // the wheel
    panel.setCommandHeld(true);
    panel.setCommandHeld(false);
    EXPECT_EQ(bar->value(), 200) << "pressing Ctrl";
    size_t before = shownTitles().size();
    deliverRates({{"EUR", 92}, {"RUB", 9000}});
    ASSERT_GT(shownTitles().size(), before) << "the currency rows arrived";
    EXPECT_EQ(bar->value(), 200) << "currency rows arriving";

    panel.setQuery("строка");
    EXPECT_EQ(bar->value(), 0) << "a new search starts at the top";
    bar->setValue(200);
    // The row is looked up by title because the search may order rows differently from `offered`.
    // Its distance from the start is the index activate() takes.
    std::vector<std::string> titles = shownTitles();
    auto unavailable = std::find(titles.begin(), titles.end(), "Строка без текста");
    ASSERT_NE(unavailable, titles.end());
    panel.activate(int64_t(unavailable - titles.begin()));
    ASSERT_TRUE(panel.notice());
    // Moves the simulated clock just past the notice's lifetime, so both its appearance and its
    // removal have had their chance to disturb the scroll position.
    loop.advance(PanelEngine::kNoticeDuration + 10ms);
    EXPECT_FALSE(panel.notice());
    EXPECT_EQ(bar->value(), 200) << "the notice coming and clearing";

    panel.moveSelection(-1); // up from the first row: the last one
    EXPECT_EQ(bar->value(), bar->maximum()) << "a moved selection is scrolled to";
}

TEST_F(PanelRootViewTest, TheSearchTextSelectsWithTheMouseAndOnlyTheGlassAndMarginsDrag)
{
    int drags = 0;
    root.setDragAction({[&] { ++drags; }, [] {}});
    QWindow* window = root.windowHandle();
    // Sends the mouse events to the window, not to the widget, so Qt itself picks the receiver as
    // it would for a real pointer. The point is mapped from the widget to the root, and the
    // pointer then moves right in four steps of 10 pixels, 40 in total.
    auto drag = [&](const QWidget& widget, QPoint from) {
        QPoint start = widget.mapTo(&root, from);
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(window, start + QPoint(10 * step, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(40, 0));
    };
    // Each entry opens its screen and returns that screen's search field, so the same drag checks
    // run on both.
    const std::pair<const char*, std::function<PanelSearchField*()>> screens[] = {
        {"list",
            [&] {
                open("выделенный текст");
                return root.listScreen()->searchField();
            }},
        {"emoji",
            [&] {
                panel.prepareEmoji(CapturedContext{});
                QApplication::processEvents();
                return test::childOf<PanelSearchField>(*root.emojiScreen());
            }},
    };
    for (const auto& [name, show] : screens) {
        SCOPED_TRACE(name);
        PanelSearchField* field = show();
        ASSERT_NE(field, nullptr);
        QLineEdit* edit = field->edit();
        // setText clears any selection, so the selected text found below can only come from the
        // drag.
        edit->setText("альфа бета гамма");
        // The margin drag of the previous screen left the counter above zero.
        drags = 0;
        drag(*edit, {2, edit->height() / 2});
        EXPECT_EQ(drags, 0) << "a drag over the text";
        EXPECT_TRUE(edit->hasSelectedText());
        drag(*field, {4, field->height() / 2}); // the margin before the glass
        EXPECT_GT(drags, 0);
    }
}
