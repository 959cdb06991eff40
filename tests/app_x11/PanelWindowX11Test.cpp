#include "app/panel/ActionPanel.h"
#include "app/panel/PanelPositioning.h"
#include "app/panel/PanelRootView.h"
#include "app/panel/PanelSearchField.h"
#include "app/panel/PanelStyle.h"
#include "app/panel/PasteBack.h"
#include "app/panel/SnapGuidesWindow.h"
#include "app/textio/TextBackends.h"
#include "platform/qt/Screens.h"
#include "platform/windows/X11WindowFocus.h"
#include "platform/x11/X11Connection.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QPainter>
#include <QPainterPath>

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/X11Desktop.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"

#include <X11/Xatom.h>

namespace {

// Paints the rounded card opaque and leaves the band and the corners transparent, as the panel's
// views do.
class CardView final : public QWidget {
public:
    CardView() { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect().adjusted(50, 50, -50, -50)), lexora::PanelStyle::kCardRadius,
            lexora::PanelStyle::kCardRadius);
        painter.fillPath(card, QColor(0x20, 0x60, 0xA0));
    }
};

constexpr uint32_t kCard = 0x2060A0;
constexpr uint32_t kWhite = 0xFFFFFF;

// Shows the panel and waits until the server gives it the keyboard, asked once the server has
// Qt's requests: the window manager's active window may still name the panel as it was before a
// hiding, and a hiding before the window manager has mapped the panel loses the next showing.
bool openWithKeyboard(lexora::ActionPanel& panel, Display* display)
{
    panel.makeKeyAndOrderFront();
    xcb_connection_t* qt = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    return test::spinUntil([&] {
        Window focused = None;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        return focused == Window(panel.winId());
    }) && test::catchUpWithXServer();
}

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
    // The outermost pixel of each rounded corner of the card.
    QRect cardRect = window.adjusted(50, 50, -50, -50);
    for (QPoint corner : {cardRect.topLeft(), cardRect.topRight(), cardRect.bottomLeft(), cardRect.bottomRight()})
        EXPECT_EQ(desktop.pixel(corner.x(), corner.y()), kWhite) << corner.x() << "," << corner.y();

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

// The panel's own card, masked to its rounded shape without a compositor: every pixel the mask
// lets through is the card's, none the near-black of a transparent pixel the server shows as is.
TEST(PanelWindowX11, WithoutACompositorTheCardsCornersHaveNoDarkEdge)
{
    test::X11Desktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    ASSERT_FALSE(platform::x11CompositorRunning(desktop.display()));
    lexora::ActionPanel panel;
    panel.setContent(new lexora::PanelRootView);
    panel.setCompositing(false);
    panel.setFrame(lexora::PanelPositioning::windowFrame(lexora::PanelPositioning::cardAt({300, 200})));
    panel.makeKeyAndOrderFront();

    QRect window = panel.geometry();
    QRect card = window.adjusted(50, 50, -50, -50);
    QPoint centre = card.center();
    // The outline across the top shows once the card is drawn.
    ASSERT_TRUE(test::spinUntil([&] { return desktop.pixel(centre.x(), card.top()) != kWhite; }));
    auto isDark = [](uint32_t rgb) {
        return ((rgb >> 16) & 0xFF) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80;
    };
    ASSERT_FALSE(isDark(desktop.pixel(centre.x(), centre.y()))) << "a light card is expected";
    const int corner = int(lexora::PanelStyle::kCardRadius) + 2;
    for (QPoint origin : {card.topLeft(), card.topRight() - QPoint(corner - 1, 0),
             card.bottomLeft() - QPoint(0, corner - 1), card.bottomRight() - QPoint(corner - 1, corner - 1)})
        for (int dy = 0; dy < corner; ++dy)
            for (int dx = 0; dx < corner; ++dx) {
                QPoint at = origin + QPoint(dx, dy);
                uint32_t rgb = desktop.pixel(at.x(), at.y());
                EXPECT_FALSE(isDark(rgb)) << at.x() - card.left() << "," << at.y() - card.top() << " of the card: "
                                          << std::hex << rgb;
            }
}

// Only a compositor blends an alpha channel: without one the panel's window is opaque, which the
// window manager maps sooner. Made anew when that changes, the window is still on every desktop,
// still takes the keyboard and still keeps presses in its band from the views.
TEST(PanelWindowX11, ItsWindowHasAnAlphaChannelOnlyWithACompositor)
{
    test::X11Desktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    Display* display = platform::sharedX11Display();
    lexora::ActionPanel panel;
    int outside = 0;
    panel.onClickOutside = [&] { ++outside; };
    panel.setContent(new QLineEdit);
    panel.setFrame(lexora::PanelPositioning::windowFrame(lexora::PanelPositioning::cardAt({300, 200})));
    for (bool compositing : {false, true, false}) {
        SCOPED_TRACE(compositing ? "with a compositor" : "without a compositor");
        panel.setCompositing(compositing);
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display, Window(panel.winId()), &attributes));
        EXPECT_EQ(attributes.depth, compositing ? 32 : 24);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, Window(panel.winId()), XInternAtom(display, "_NET_WM_DESKTOP", False), 0, 1,
            False, XA_CARDINAL, &type, &format, &count, &after, &data);
        ASSERT_TRUE(data && count == 1);
        EXPECT_EQ(uint32_t(*reinterpret_cast<unsigned long*>(data)), 0xFFFFFFFFu);
        XFree(data);

        ASSERT_TRUE(openWithKeyboard(panel, desktop.display()));
        int before = outside;
        QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(outside, before + 1);
        panel.orderOut();
    }
}

// Hidden while it has the keyboard and shown again, the panel is the key window once more: its
// keys (Escape among them) go by that.
TEST(PanelWindowX11, ReopenedItIsTheKeyWindowAgain)
{
    test::X11Desktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    lexora::ActionPanel panel;
    panel.setContent(new QLineEdit);
    panel.setFrame(lexora::PanelPositioning::windowFrame(lexora::PanelPositioning::cardAt({300, 200})));
    for (int opening = 1; opening <= 3; ++opening) {
        ASSERT_TRUE(openWithKeyboard(panel, desktop.display())) << "opening " << opening;
        EXPECT_TRUE(panel.isKeyWindow()) << "opening " << opening;
        panel.orderOut();
    }
}

// Another window taking the keyboard closes the panel; also once it was hidden while it had the
// keyboard and shown again at once, when Qt tells it of no deactivation. The hiding's own loss of
// the keyboard, which reaches the panel only after it is shown again, never closes it.
TEST(PanelWindowX11, AnotherWindowActivatedClosesIt)
{
    test::X11Desktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    platform::X11WindowFocus focus(platform::sharedX11Display());
    for (int hidesWhileFocused : {3, 0}) {
        SCOPED_TRACE(testing::Message() << hidesWhileFocused << " hides while focused");
        lexora::ActionPanel panel;
        panel.onDeactivate = [&] { panel.orderOut(); };
        panel.setContent(new QLineEdit);
        panel.setFrame(lexora::PanelPositioning::windowFrame(lexora::PanelPositioning::cardAt({300, 200})));
        ASSERT_TRUE(openWithKeyboard(panel, desktop.display()));
        for (int hide = 0; hide < hidesWhileFocused; ++hide) {
            panel.orderOut();
            ASSERT_TRUE(openWithKeyboard(panel, desktop.display()));
            ASSERT_TRUE(panel.isVisible()) << "opening " << hide + 2;
        }

        ASSERT_TRUE(focus.activate(desktop.sinkWindow()));
        EXPECT_TRUE(test::spinUntil([&] { return !panel.isVisible(); }));
    }
}

// Text selected in the panel's field, by keys or by the mouse, stays out of the primary selection: GTK programs drop their
// own selection when they lose it, and the result pasted back would then land beside the text.
TEST(PanelWindowX11, SelectingInTheSearchFieldLeavesThePrimarySelectionAlone)
{
    test::X11Desktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    test::XvfbKeyboard user(desktop.display());
    LEXORA_REQUIRE(user.isAvailable(), "Xvfb has no keyboard device of its own");
    Display* display = desktop.display();
    // Stands in for the editor whose selection the panel was opened on.
    Window editor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, XA_PRIMARY, editor, CurrentTime);
    XSync(display, False);
    ASSERT_EQ(XGetSelectionOwner(display, XA_PRIMARY), editor);

    platform::X11WindowFocus focus(platform::sharedX11Display());
    lexora::ActionPanel panel;
    // On the card, as the list screen has it; presses in the band never reach a view.
    auto* card = new QWidget;
    auto* field = new lexora::PanelSearchField("Поиск", card);
    (new QVBoxLayout(card))->addWidget(field, 0, Qt::AlignTop);
    card->layout()->setContentsMargins(50, 50, 50, 50);
    panel.setContent(card);
    panel.setFrame(lexora::PanelPositioning::windowFrame(lexora::PanelPositioning::cardAt({300, 200})));
    panel.makeKeyAndOrderFront();
    ASSERT_TRUE(
        test::spinUntil([&] { return panel.isKeyWindow() && focus.activeWindow() != desktop.sinkWindow(); }));
    QLineEdit* edit = field->edit();
    edit->setText("alpha beta");
    edit->setFocus();

    constexpr unsigned kControl = 37, kA = 38;
    user.key(kControl, true);
    user.key(kA, true);
    user.key(kA, false);
    user.key(kControl, false);
    ASSERT_TRUE(test::spinUntil([&] { return edit->selectedText() == "alpha beta"; }));
    EXPECT_EQ(XGetSelectionOwner(display, XA_PRIMARY), editor) << "Ctrl+A";

    edit->deselect();
    QWindow* window = panel.windowHandle();
    QPoint from = edit->mapTo(&panel, QPoint(2, edit->height() / 2));
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(window, from + QPoint(15 * step, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(90, 0));
    ASSERT_TRUE(edit->hasSelectedText());
    EXPECT_EQ(XGetSelectionOwner(display, XA_PRIMARY), editor) << "a mouse selection";
    XDestroyWindow(display, editor);
}
