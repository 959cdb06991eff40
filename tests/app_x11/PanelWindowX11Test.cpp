#include "app/panel/ActionPanel.h"
#include "app/panel/PanelPositioning.h"
#include "app/panel/PasteBack.h"
#include "app/panel/SnapGuidesWindow.h"
#include "app/textio/TextBackends.h"
#include "platform/qt/Screens.h"
#include "platform/windows/X11WindowFocus.h"
#include "platform/x11/X11Connection.h"

#include <QLineEdit>
#include <QPainter>

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/X11Desktop.h"
#include "tests/support/Requirement.h"

namespace {

// Paints the card opaque and leaves the band transparent, as the panel's views do.
class CardView final : public QWidget {
public:
    CardView() { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.fillRect(rect().adjusted(50, 50, -50, -50), QColor(0x20, 0x60, 0xA0));
    }
};

constexpr uint32_t kCard = 0x2060A0;
constexpr uint32_t kWhite = 0xFFFFFF;

} // namespace

TEST(PanelWindowX11, APasteGoesBackToThePreviousWindow)
{
    test::X11Desktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    lexora::TextBackends backends;
    platform::X11WindowFocus focus(platform::sharedX11Display());
    lexora::PasteBack back(focus);
    back.recordPrevious();
    ASSERT_EQ(back.previous(), desktop.sinkWindow());

    lexora::ActionPanel panel;
    panel.setContent(new QLineEdit);
    panel.setFrame(lexora::PanelPositioning::windowFrame(lexora::PanelPositioning::cardAt({300, 200})));
    panel.makeKeyAndOrderFront();
    // The window manager tells the root a moment after Qt knows.
    ASSERT_TRUE(
        test::spinUntil([&] { return panel.isKeyWindow() && focus.activeWindow() != desktop.sinkWindow(); }));

    panel.orderOut();
    back.paste("привет, мир", std::nullopt);
    EXPECT_TRUE(desktop.sinkShows("привет, мир")) << desktop.sinkText();
}

TEST(PanelWindowX11, WithoutACompositorNothingButTheCardAndLinesCoversTheScreen)
{
    test::X11Desktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    ASSERT_FALSE(platform::x11CompositorRunning(desktop.display()));
    lexora::ActionPanel panel;
    panel.setContent(new CardView);
    panel.setCompositing(platform::x11CompositorRunning(platform::sharedX11Display()));
    base::Rect card = lexora::PanelPositioning::cardAt({300, 200});
    panel.setFrame(lexora::PanelPositioning::windowFrame(card));
    panel.makeKeyAndOrderFront();

    // In Qt's coordinates, y down.
    QRect window = panel.geometry();
    QPoint cardCentre = window.center();
    auto bandPixels = [&] {
        return std::vector<uint32_t>{desktop.pixel(window.left() + 10, window.top() + 10),
            desktop.pixel(window.right() - 10, window.center().y() + 100),
            desktop.pixel(window.center().x() + 100, window.bottom() - 10)};
    };
    ASSERT_TRUE(test::spinUntil([&] { return desktop.pixel(cardCentre.x(), cardCentre.y()) == kCard; }));
    for (uint32_t pixel : bandPixels())
        EXPECT_EQ(pixel, kWhite);

    // A drag step: the card moves onto the screen's middle and the guides show.
    std::vector<platform::ScreenInfo> screens = platform::screens();
    ASSERT_FALSE(screens.empty());
    base::Rect visible = screens.front().visibleFrame;
    card = lexora::PanelPositioning::cardAt({visible.midX() - 260, visible.midY() - 230});
    panel.setFrame(lexora::PanelPositioning::windowFrame(card));
    lexora::SnapGuidesWindow guides;
    guides.show({{card.x, card.y}, visible.midX(), visible.midY()}, visible, card);
    window = panel.geometry();
    cardCentre = window.center();
    QPoint lineCross = platform::toQtRect(visible).topLeft() + QPoint(int(visible.width / 2), 60);
    ASSERT_TRUE(test::spinUntil([&] {
        return desktop.pixel(cardCentre.x(), cardCentre.y()) == kCard
            && desktop.pixel(lineCross.x(), lineCross.y()) != kWhite;
    }));
    for (uint32_t pixel : bandPixels())
        EXPECT_EQ(pixel, kWhite);
    // Beside the line the guides' window lets the sink show through.
    EXPECT_EQ(desktop.pixel(lineCross.x() + 5, lineCross.y()), kWhite);
    EXPECT_NE(desktop.pixel(lineCross.x(), lineCross.y()), 0u);
}

// Hidden while it has the keyboard and shown again, the panel is the key window once more: its
// keys (Escape among them) go by that.
TEST(PanelWindowX11, ReopenedItIsTheKeyWindowAgain)
{
    test::X11Desktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    platform::X11WindowFocus focus(platform::sharedX11Display());
    lexora::ActionPanel panel;
    panel.setContent(new QLineEdit);
    panel.setFrame(lexora::PanelPositioning::windowFrame(lexora::PanelPositioning::cardAt({300, 200})));
    for (int opening = 1; opening <= 3; ++opening) {
        panel.makeKeyAndOrderFront();
        EXPECT_TRUE(test::spinUntil([&] {
            return panel.isKeyWindow() && focus.activeWindow() != desktop.sinkWindow();
        })) << "opening "
            << opening;
        panel.orderOut();
        ASSERT_TRUE(test::spinUntil([&] { return !panel.isVisible(); }));
    }
}
