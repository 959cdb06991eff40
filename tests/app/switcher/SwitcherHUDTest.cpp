/*
 * Drives SwitcherHUD through its static calls on a simulated loop clock, then reads the panels
 * back by their visibility, frames and label texts. Placement follows the fixture's caret, which
 * the HUD asks for through a callback, so a test moves the caret just by assigning the field. A
 * notice goes away with time, while a warning plate goes away through its buttons or hideWarning.
 * As the HUD is reached statically, each test ends by clearing both.
 */
#include "app/switcher/SwitcherHUD.h"

#include "kit/system/FloatingPanel.h"
#include "tests/support/MainLoopFixture.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lexora;
using namespace std::chrono_literals;

namespace {

class SwitcherHUDTest : public test::MainLoopTest {
protected:
    SwitcherHUDTest()
    {
        SwitcherHUD::setCaretSource([this] { return caret; });
    }
    ~SwitcherHUDTest() override
    {
        SwitcherHUD::hideWarning();
        // The notice's timers belong to this test's loop: let them run out.
        loop.advance(2s);
    }

    // isVisibleTo(panel) doesn't depend on the panel itself being on screen, so a label is dropped
    // only when it is hidden inside the panel or empty.
    static QStringList texts(QWidget* panel)
    {
        QStringList out;
        for (QLabel* label : panel->findChildren<QLabel*>())
            if (label->isVisibleTo(panel) && !label->text().isEmpty())
                out << label->text();
        return out;
    }

    std::optional<base::Rect> caret = base::Rect{200, 300, 8, 16};
};

} // namespace

TEST_F(SwitcherHUDTest, ANoticeStaysForItsTimeCountedFromTheLatestShow)
{
    SwitcherHUD::show("ghbdtn → привет");
    auto* panel = SwitcherHUD::noticePanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(texts(panel), QStringList{"ghbdtn → привет"});
    EXPECT_EQ(panel->frame().x, 200);
    // The notice ends 6 units before the caret's y: 300 - 6 = 294.
    EXPECT_EQ(panel->frame().maxY(), 300 - 6);

    loop.advance(1s);
    SwitcherHUD::show("Нечего отменять");
    EXPECT_EQ(texts(panel), QStringList{"Нечего отменять"});
    // The second show restarts the count: 1549 ms after it the notice is still up, and at 1550 ms
    // it goes.
    loop.advance(1300ms + 249ms);
    EXPECT_TRUE(panel->isVisible());
    loop.advance(1ms);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(SwitcherHUD::noticePanel(), panel);
}

TEST_F(SwitcherHUDTest, ThePlateCountsWordsAndHidesBeforeItsActionRuns)
{
    std::vector<std::string> events;
    SwitcherHUD::showWarning(
        LayoutWarning::Preview::count(21), std::nullopt,
        [&] { events.push_back(SwitcherHUD::warningPanel()->isVisible() ? "convert, visible" : "convert"); },
        [&] { events.push_back("dismiss"); });
    auto* plate = SwitcherHUD::warningPanel();
    ASSERT_TRUE(plate->isVisible());
    // In Russian 21 takes the singular, hence "слово".
    EXPECT_EQ(texts(plate), (QStringList{"Исправить раскладку", "· 21 слово"}));
    EXPECT_EQ(plate->findChild<QLabel*>("hotkeyChip"), nullptr);

    plate->findChild<QToolButton*>("convertButton")->click();
    // Plain "convert" proves the plate was already hidden when the callback ran, and that dismiss
    // did not run as well.
    EXPECT_EQ(events, std::vector<std::string>{"convert"});
    EXPECT_FALSE(plate->isVisible());
}

TEST_F(SwitcherHUDTest, AVisiblePlateGrowsWithItsTopLeftCornerInPlace)
{
    SwitcherHUD::showWarning(LayoutWarning::Preview::words("ghbdtn", "привет"), "Правый Shift", {}, {});
    auto* plate = SwitcherHUD::warningPanel();
    EXPECT_TRUE(texts(plate).contains("Правый Shift"));
    base::Rect first = plate->frame();

    // The caret moves by 100 both ways, but a plate already on screen must not follow it.
    caret = base::Rect{300, 400, 8, 16};
    SwitcherHUD::showWarning(
        LayoutWarning::Preview::words("ghbdtn vbh", "привет мир"), "Правый Shift", {}, {});
    base::Rect second = plate->frame();
    EXPECT_EQ(second.x, first.x);
    EXPECT_EQ(second.maxY(), first.maxY());
    EXPECT_GT(second.width, first.width);

    plate->findChild<QToolButton*>("dismissButton")->click();
    EXPECT_FALSE(plate->isVisible());
    // Hidden, it goes to the caret again.
    SwitcherHUD::showWarning(LayoutWarning::Preview::count(3), std::nullopt, {}, {});
    EXPECT_EQ(plate->frame().x, 300);
}
