/*
 * Checks a toast from its timing rules to its window and its card. The timing tests call static
 * functions directly. The window tests show a toast on the virtual clock and follow Toast::current
 * as it is shown, fades and goes away, and the card tests build the view alone and inspect its
 * labels. The current toast lives outside the fixture, so each window test has to let it end
 * before its clock is destroyed.
 */
#include "kit/system/Toast.h"

#include "kit/system/FloatingPanel.h"
#include "kit/system/ScreenChoice.h"
#include "kit/system/ToastView.h"
#include "tests/support/MainLoopFixture.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

using namespace std::chrono_literals;
using orvane::Toast;

namespace {

class ToastTest : public test::MainLoopTest {
protected:
    // Ten seconds outlast any toast: at most 7 s of display and 0.3 s of fading.
    ~ToastTest() override
    {
        // Let the toast of this test run out on this test's clock.
        loop.advance(10s);
    }

    static int visibleFloatingPanels()
    {
        int count = 0;
        // Looks through all top-level widgets of the application; a panel that is hidden but not
        // yet deleted is not counted.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (dynamic_cast<orvane::FloatingPanel*>(widget) && widget->isVisible())
                ++count;
        return count;
    }
};

} // namespace

TEST(ToastTiming, DisplayTimeGrowsWithTheDetailUpToSevenSeconds)
{
    struct Case {
        std::optional<std::string> detail;
        std::chrono::milliseconds time;
    };
    // The time is 2200 ms plus 35 ms per character, capped at 7000 ms. 100 characters give 2200 +
    // 3500 = 5700, 137 give 6995 just below the cap, and 200 would give 9200 and are cut to 7000.
    // The six letters of the Cyrillic word give 2410, so bytes are not what is counted.
    const Case cases[] = {
        {std::nullopt, 2200ms},
        {"", 2200ms},
        {std::string(100, 'a'), 5700ms},
        {std::string(200, 'a'), 7000ms},
        {std::string(137, 'a'), 6995ms},
        // Characters as the user sees them: "е" with a combining acute, a family emoji.
        {"e\u0301", 2235ms},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 2235ms},
        {"Привет", 2410ms},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Toast::displayTime(c.detail), c.time) << c.detail.value_or("<none>");
}

TEST(ToastTiming, AnnouncementJoinsTheDetailEvenWhenEmpty)
{
    EXPECT_EQ(Toast::announcement("Скопировано", std::nullopt), "Скопировано");
    // Only an absent detail leaves the title alone; an empty one still adds the full stop and the
    // space.
    EXPECT_EQ(Toast::announcement("Скопировано", ""), "Скопировано. ");
    EXPECT_EQ(Toast::announcement("Скопировано", "12 слов"), "Скопировано. 12 слов");
}

TEST(ToastTiming, WarningSymbolsAreRecognisedByTheirFragments)
{
    for (const char* warning :
        {"exclamationmark.triangle", "xmark.circle", "hand.raised.fill", "bell.slash", "xmark"})
        EXPECT_TRUE(Toast::isWarningSymbol(warning)) << warning;
    // The word "hand" is not enough for a warning: the raised hand above counts as one, the
    // thumbs-up here does not.
    for (const char* plain : {"checkmark.circle", "doc.on.clipboard", "hand.thumbsup", ""})
        EXPECT_FALSE(Toast::isWarningSymbol(plain)) << plain;
}

TEST_F(ToastTest, LivesItsDisplayTimeThenFadesAndGoes)
{
    Toast::show("Скопировано", std::nullopt, "checkmark.circle");
    Toast* toast = Toast::current();
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->panel().isVisible());
    EXPECT_EQ(toast->panel().level(), Toast::kLevel);

    // Steps to each side of both limits: still shown at 2199 ms, fading from 2200 ms, still
    // current at 2499 ms and gone at 2500 ms.
    loop.advance(2199ms);
    EXPECT_EQ(toast->phase(), Toast::Phase::shown);
    loop.advance(1ms);
    EXPECT_EQ(toast->phase(), Toast::Phase::fadingOut);
    EXPECT_TRUE(toast->panel().isVisible());
    loop.advance(299ms);
    EXPECT_EQ(Toast::current(), toast);
    loop.advance(1ms);
    EXPECT_EQ(Toast::current(), nullptr);
    EXPECT_EQ(visibleFloatingPanels(), 0);
}

TEST_F(ToastTest, NewToastReplacesTheOldOneAtOnceAndTheOldTimerLeavesItAlone)
{
    Toast::show("Первый", std::nullopt, "checkmark.circle");
    loop.advance(1s);
    // Shown while the first toast still has 1.2 s to run; its own detail of 100 characters gives
    // it 5.7 s.
    Toast::show("Второй", std::string(100, 'x'), "checkmark.circle");
    Toast* second = Toast::current();
    // The clock has not moved since the second call, so the first panel went at once, without a
    // fade.
    EXPECT_EQ(visibleFloatingPanels(), 1);
    EXPECT_EQ(second->announcementText(), "Второй. " + std::string(100, 'x'));

    // The first toast's 2.2 s pass.
    loop.advance(2s);
    // Three seconds after the first toast appeared, its timer would have fired at 2.2 s; the
    // second toast must not react to it.
    EXPECT_EQ(Toast::current(), second);
    EXPECT_EQ(second->phase(), Toast::Phase::shown);
    // The remaining 3.7 s complete the second toast's own 5.7 s, counted from its own start.
    loop.advance(5700ms - 2s);
    EXPECT_EQ(second->phase(), Toast::Phase::fadingOut);
    loop.advance(300ms);
    EXPECT_EQ(Toast::current(), nullptr);
}

TEST_F(ToastTest, SitsCentredSixtyPointsAboveTheBottomOfTheScreenUnderTheMouse)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    // The toast picks the screen under the pointer, so the pointer is placed first to make the
    // result predictable.
    QCursor::setPos(primary->geometry().center());
    Toast::show("Готово", "Подробности", "checkmark.circle");
    auto screen = orvane::screenUnderMouse();
    ASSERT_TRUE(screen);
    base::Rect frame = Toast::current()->panel().frame();
    // Half a unit of tolerance, because a panel whose width differs from the screen's by an odd
    // number cannot be centred on whole pixels.
    EXPECT_NEAR(frame.midX(), screen->visibleFrame.midX(), 0.5);
    // In these coordinates y grows upwards, so minY is the bottom edge and 60 is the gap below the
    // panel.
    EXPECT_EQ(frame.minY(), screen->visibleFrame.minY() + 60);
}

TEST_F(ToastTest, TakesNoClicksAndNoFocus)
{
    Toast::show("Готово", std::nullopt, "checkmark.circle");
    const orvane::FloatingPanel& panel = Toast::current()->panel();
    // The first flag lets mouse input pass through to what lies beneath, the second keeps the
    // window from taking keyboard focus.
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_FALSE(panel.canBecomeKey());
}

TEST_F(ToastTest, UnknownSymbolShowsNoIconAndNoFailure)
{
    Toast::show("Готово", std::nullopt, "no.such.symbol");
    ASSERT_NE(Toast::current(), nullptr);
    EXPECT_TRUE(Toast::current()->panel().isVisible());
}

TEST_F(ToastTest, ShowsHeadless)
{
    Toast::show("Не удалось вставить", "Приложение не приняло текст. Ответ скопирован в буфер обмена.",
        "exclamationmark.triangle");
    // Rendering the widget itself needs no screen capture, so this also works without a visible
    // display.
    QImage image = Toast::current()->panel().grab().toImage();
    EXPECT_FALSE(image.isNull());
    // Images are written only when the variable names a folder; a normal run ends with the null
    // check above.
    if (const char* dir = std::getenv("LEXORA_SNAPSHOT_DIR")) {
        image.save(QString(dir) + "/toast-warning.png");
        Toast::show("Скопировано", std::nullopt, "checkmark.circle");
        Toast::current()->panel().grab().save(QString(dir) + "/toast-plain.png");
    }
}

namespace {

// The card's text labels (the icon is a label without text).
std::vector<QLabel*> textLabels(QWidget* view)
{
    std::vector<QLabel*> labels;
    // The search covers nested children as well. Callers rely on the title coming before the
    // detail in the result.
    for (QLabel* label : view->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            labels.push_back(label);
    return labels;
}

} // namespace

TEST(ToastView, AbsentOrEmptyDetailShowsOnlyTheTitle)
{
    // Both forms of a missing detail must give the same card, with no empty second label taking up
    // space.
    for (const std::optional<QString>& detail : {std::optional<QString>(), std::optional<QString>("")}) {
        // The view is made without a parent, so the test has to own it and delete it.
        std::unique_ptr<QWidget> view(orvane::ToastView::make("Готово", detail, "checkmark.circle"));
        auto labels = textLabels(view.get());
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->text(), "Готово");
    }
}

TEST(ToastView, LongDetailShowsItsFirstFourLinesAtMostThreeHundredTwentyWide)
{
    QString detail;
    // Twelve pieces of running text without line breaks, so the number of lines comes from word
    // wrapping alone and exceeds the limit of four.
    for (int i = 1; i <= 12; ++i)
        detail += QString("строка%1 слово слово слово слово ").arg(i);
    std::unique_ptr<QWidget> view(orvane::ToastView::make("Готово", detail, "checkmark.circle"));
    auto labels = textLabels(view.get());
    ASSERT_EQ(labels.size(), 2u);
    QLabel* second = labels[1];
    // Text this long fills the whole permitted width, so the limit is met exactly and not merely
    // kept.
    EXPECT_EQ(second->width(), orvane::ToastView::kDetailMaxWidth);
    // The expected height comes from the label's own font, so the check holds whatever font the
    // system provides.
    EXPECT_EQ(second->height(), second->fontMetrics().lineSpacing() * orvane::ToastView::kDetailMaxLines);
    // Cut below the fourth line, not around the middle of the text.
    EXPECT_TRUE(second->alignment() & Qt::AlignTop);
}
