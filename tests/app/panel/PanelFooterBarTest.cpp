#include "app/panel/PanelFooterBar.h"

#include "app/panel/FooterButton.h"
#include "app/panel/KeyCap.h"
#include "app/panel/PanelRootView.h"
#include "app/panel/PanelStyle.h"
#include "tests/app/panel/PanelViewTesting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace lexora;

TEST(KeyCap, SquareForOneCharacterWiderForAWord)
{
    EXPECT_EQ(KeyCap::sizeFor("↵"), QSize(18, 18));
    EXPECT_EQ(KeyCap::sizeFor("K"), QSize(18, 18));
    for (const char* word : {"esc", "Ctrl"}) {
        QSize size = KeyCap::sizeFor(word);
        EXPECT_GT(size.width(), 18 + 2 * KeyCap::kWordPadding - 1) << word;
        EXPECT_EQ(size.height(), 18);
    }
}

TEST(KeyCap, KeysOfTheOtherPlatformReadAsLinuxKeys)
{
    const std::pair<const char*, const char*> cases[] = {
        {"⌘", "Ctrl"}, {"⌥", "Alt"}, {"⇧", "Shift"}, {"⌃", "Super"}, {"↵", "↵"}, {"esc", "esc"}, {"K", "K"}};
    for (auto [key, shown] : cases)
        EXPECT_EQ(displayKey(key), QString(shown)) << key;
}

TEST(FooterButton, TitleBrightensWhileHovered)
{
    int runs = 0;
    FooterButton button("Вставить", {"↵"}, [&] { ++runs; });
    test::showOffscreen(button);
    auto* title = button.findChild<QLabel*>();
    auto color = [&] { return title->palette().color(QPalette::WindowText); };
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(color(), PanelStyle::tone(QApplication::palette(title), PanelStyle::Tone::secondary));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(color(), PanelStyle::tone(QApplication::palette(title), PanelStyle::Tone::primary));
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovered());
    EXPECT_EQ(color(), PanelStyle::tone(QApplication::palette(title), PanelStyle::Tone::secondary));

    // A click runs the command once the event is over.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(runs, 0);
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(PanelFooterBar, BarGearAndDragHandle)
{
    int settings = 0;
    PanelFooterBar bar([&] { ++settings; });
    bar.resize(520, 40);
    bar.leading()->addWidget(new QLabel("Lexora"));
    test::showOffscreen(bar);
    EXPECT_EQ(bar.height(), PanelFooterBar::kHeight + 1); // the divider on top
    EXPECT_EQ(bar.settingsButton()->toolTip(), "Настройки Lexora (Ctrl+,)");
    bar.settingsButton()->click();
    EXPECT_EQ(settings, 1);
    EXPECT_TRUE(PanelStyle::isDragHandle(bar.leadingArea()));
    EXPECT_FALSE(PanelStyle::isDragHandle(bar.settingsButton()));
}

TEST(PanelRootView, CardInsideTheShadowBandAndScreensSwapAtOnce)
{
    PanelRootView root;
    auto* list = new QLabel("list");
    auto* result = new QLabel("result");
    auto* emoji = new QLabel("emoji");
    root.setScreens(list, result, emoji);
    test::showOffscreen(root);
    EXPECT_EQ(root.size(), QSize(620, 560));
    EXPECT_EQ(root.card()->geometry(), QRect(50, 50, 520, 460));
    // Clipped to the rounded card: the corner pixel is outside, the middle inside.
    EXPECT_FALSE(root.card()->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(root.card()->mask().contains(QPoint(260, 230)));

    EXPECT_EQ(root.current(), list);
    root.showScreen(PanelRootView::Screen::result);
    EXPECT_EQ(root.current(), result);
    EXPECT_TRUE(result->isVisible());
    EXPECT_FALSE(list->isVisible());
    root.showScreen(PanelRootView::Screen::emoji);
    EXPECT_EQ(root.current(), emoji);
}
