/*
 * Checks the floating panel in two parts. The function floatingPanelStyle maps parameters to a
 * plain style, which is tested without a window; the FloatingPanel tests then check that real
 * widgets carry matching Qt flags, attributes and positions. Frames are measured from the bottom
 * left, while Qt counts from the top left. The owner orders the panel in and out, and it neither
 * counts as an ordinary window nor disappears with them.
 */
#include "kit/system/FloatingPanel.h"

#include "kit/system/AppWindows.h"
#include "platform/qt/Screens.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using orvane::FloatingPanel;
using orvane::FloatingPanelParameters;
using orvane::floatingPanelStyle;

TEST(FloatingPanelStyle, StyleMaskAndCollectionBehaviourFollowTheParameters)
{
    struct Case {
        bool resizable;
        bool transient;
        uint32_t styleMask;
        uint32_t behaviour;
    };
    // Each parameter adds the bit 0x8 to its own mask and leaves the other mask alone: resizable
    // turns 0x8080 into 0x8088, transient turns 0x141 into 0x149.
    const Case cases[] = {
        {false, false, 0x8080, 0x141},
        {true, false, 0x8088, 0x141},
        {false, true, 0x8080, 0x149},
        {true, true, 0x8088, 0x149},
    };
    for (const Case& c : cases) {
        FloatingPanelParameters parameters;
        parameters.resizable = c.resizable;
        parameters.transient = c.transient;
        auto style = floatingPanelStyle(parameters);
        EXPECT_EQ(style.styleMask, c.styleMask) << c.resizable << c.transient;
        EXPECT_EQ(style.collectionBehavior, c.behaviour) << c.resizable << c.transient;
    }
    // Ties the hexadecimal mask to its decimal form: 32768 + 136 = 32904.
    EXPECT_EQ(0x8088u, 32904u);
}

TEST(FloatingPanelStyle, FlagsFollowTheirParametersAndTheRestIsFixed)
{
    // Four bits give all 16 combinations. With bits = 5, for example, focusable and shadow are
    // true, clickable and movable false. A style field wired to the wrong one of these parameters
    // fails in some round.
    for (int bits = 0; bits < 16; ++bits) {
        FloatingPanelParameters parameters;
        parameters.level = 25;
        parameters.focusable = bits & 1;
        parameters.clickable = bits & 2;
        parameters.shadow = bits & 4;
        parameters.movable = bits & 8;
        auto style = floatingPanelStyle(parameters);
        EXPECT_EQ(style.level, 25);
        EXPECT_EQ(style.canBecomeKey, parameters.focusable);
        EXPECT_EQ(style.ignoresMouseEvents, !parameters.clickable);
        EXPECT_EQ(style.hasShadow, parameters.shadow);
        EXPECT_EQ(style.movable, parameters.movable);
        EXPECT_EQ(style.movableByWindowBackground, parameters.movable);
        // From here on the expected values are constants, the same in every round.
        EXPECT_FALSE(style.canBecomeMain);
        EXPECT_TRUE(style.floating);
        EXPECT_FALSE(style.opaque);
        EXPECT_TRUE(style.clearBackground);
        EXPECT_FALSE(style.hidesOnDeactivate);
        EXPECT_FALSE(style.canHide);
        EXPECT_FALSE(style.releasedWhenClosed);
    }
}

TEST(FloatingPanel, QtWindowFlagsDeriveFromTheStyle)
{
    struct Case {
        bool focusable;
        bool clickable;
        bool shadow;
        // Both lists are needed: checking present alone would not catch a flag that is set by
        // mistake.
        Qt::WindowFlags present;
        Qt::WindowFlags absent;
    };
    const Qt::WindowFlags always = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // The window-manager bypass belongs to the panel that takes neither focus nor clicks. The
    // third case refuses focus but accepts clicks, and must not have it.
    const Case cases[] = {
        // The toast and the snap guides: a pure overlay.
        {false, false, true,
            always | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput
                | Qt::X11BypassWindowManagerHint,
            Qt::NoDropShadowWindowHint},
        // The action panel: takes keys and clicks.
        {true, true, true, always,
            Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint},
        {false, true, false, always | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint,
            Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint},
    };
    for (const Case& c : cases) {
        FloatingPanel panel({0, 0, 100, 50}, 25, c.focusable, c.clickable, c.shadow, false, false, false);
        Qt::WindowFlags flags = panel.windowFlags();
        EXPECT_EQ(flags & c.present, c.present) << c.focusable << c.clickable << c.shadow;
        EXPECT_EQ(flags & c.absent, Qt::WindowFlags()) << c.focusable << c.clickable << c.shadow;
        EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(panel.canBecomeKey(), c.focusable);
        EXPECT_FALSE(panel.canBecomeMain());
        EXPECT_EQ(panel.testAttribute(Qt::WA_TransparentForMouseEvents), !c.clickable);
    }
}

TEST(FloatingPanel, FrameIsInBottomLeftCoordinatesAndConvertedOnceForQt)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    // The primary screen need not start at 0,0, so its origin is part of the expected position.
    QRect screen = primary->geometry();

    // Qt wants the top edge, so the panel's height is subtracted as well: on a screen 800 high
    // starting at 0, y is 800 - 50 - 120 = 630.
    FloatingPanel panel({100, 50, 300, 120}, 3, false, true, true, false, true, false);
    // 50 points above the bottom edge: Qt's y counts from the top.
    EXPECT_EQ(panel.geometry(), QRect(screen.x() + 100, screen.y() + screen.height() - 50 - 120, 300, 120));
    // Reading the frame back has to undo the conversion, giving the rectangle passed in.
    EXPECT_EQ(panel.frame(), (base::Rect{100, 50, 300, 120}));

    // Moves the bottom-left corner only; the size of 300 by 120 stays.
    panel.setFrameOrigin({10, 20});
    EXPECT_EQ(panel.frame(), (base::Rect{10, 20, 300, 120}));
}

TEST(FloatingPanel, IsCreatedHiddenAndOrderedInAndOutByItsOwner)
{
    FloatingPanel panel({0, 0, 200, 80}, 25, false, false, true, false, false, false);
    EXPECT_FALSE(panel.isVisible());
    panel.orderFrontRegardless();
    EXPECT_TRUE(panel.isVisible());
    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
    // Not released when closed: it can come back.
    panel.close();
    panel.orderFrontRegardless();
    EXPECT_TRUE(panel.isVisible());
}

// The offscreen platform activates every window it shows, so what is checked is what the window
// system is told: the shown window refuses the focus.
TEST(FloatingPanel, UnfocusablePanelTellsTheWindowSystemItRefusesTheFocus)
{
    FloatingPanel panel({0, 0, 200, 80}, 25, false, true, true, false, false, false);
    // A widget has no window handle until its native window is created, which showing it does;
    // hence the null check before the handle is used.
    panel.makeKeyAndOrderFront();
    ASSERT_NE(panel.windowHandle(), nullptr);
    EXPECT_TRUE(panel.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_X11DoNotAcceptFocus));
    EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);
}

TEST(FloatingPanel, StaysOnScreenWhenTheApplicationHides)
{
    FloatingPanel panel({0, 0, 200, 80}, 25, false, false, true, false, false, false);
    panel.orderFrontRegardless();
    QWidget settings;
    orvane::AppWindows::show(&settings);
    settings.close(); // the last ordinary window: back to the menu bar, hiding the application
    // Accessory mode shows that the visible panel did not count as an open window.
    EXPECT_EQ(orvane::AppWindows::activationPolicy().get(), orvane::ActivationPolicy::accessory);
    EXPECT_TRUE(panel.isVisible());
}

TEST(FloatingPanel, ShowsHeadlessWithItsContent)
{
    FloatingPanel panel({200, 200, 260, 70}, 3, true, true, true, false, true, false);
    auto* layout = new QVBoxLayout(&panel);
    auto* label = new QLabel("Плавающая панель");
    label->setStyleSheet(
        "background: #2b2b2e; color: white; border-radius: 10px; padding: 12px; font-size: 15px;");
    layout->addWidget(label);
    // With no margins the label fills the whole panel, so the picture shows it to the edges.
    layout->setContentsMargins(0, 0, 0, 0);
    panel.orderFrontRegardless();
    QImage image = panel.grab().toImage();
    // A grabbed image is measured in device pixels: at a ratio of 2 it would be 520 by 140.
    EXPECT_EQ(image.size(), QSize(260, 70) * image.devicePixelRatio());
    // A picture is written only when the variable is set; an ordinary run leaves no file.
    if (const char* dir = std::getenv("LEXORA_SNAPSHOT_DIR"))
        image.save(QString(dir) + "/floating-panel.png");
}
