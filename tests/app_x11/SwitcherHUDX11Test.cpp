#include "app/switcher/SwitcherHUD.h"
#include "base/ManualMainLoop.h"
#include "core/layout/LayoutWarning.h"
#include "kit/system/FloatingPanel.h"
#include "platform/windows/X11WindowFocus.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/X11Desktop.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <functional>
#include <sstream>

using namespace std::chrono_literals;

namespace {

constexpr uint32_t kSink = 0xFFFFFF;

bool isBlack(uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) < 0x40 && ((rgb >> 8) & 0xFF) < 0x40 && (rgb & 0xFF) < 0x40;
}

// The notice's timers run on a clock of the test's own, so it stays up while the screen is read.
class OwnClock {
public:
    OwnClock()
        : previous_(base::mainLoop())
    {
        base::installMainLoop(&loop_);
    }
    ~OwnClock()
    {
        advance(2s);
        base::installMainLoop(&previous_);
    }

    void advance(std::chrono::milliseconds by) { loop_.advance(by); }

private:
    base::MainLoop& previous_;
    base::ManualMainLoop loop_;
};

} // namespace

// The warning plate and the notice appear at the caret, and without a compositor they show their
// rounded shapes only: the pixels in each corner of their windows are the window below or the
// shape's own, never the black of a transparent pixel the server shows as is.
TEST(SwitcherHUDX11, WithoutACompositorTheNoticeAndThePlateShowNoBlackCorners)
{
    test::X11Desktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    ASSERT_FALSE(platform::x11CompositorRunning(desktop.display()));
    OwnClock clock;
    // Over the paste sink, which is white.
    lexora::SwitcherHUD::setCaretSource([] { return std::optional(base::Rect{300, 500, 2, 16}); });

    struct Case {
        const char* name;
        std::function<orvane::FloatingPanel*()> show;
        int radius;
    };
    const Case cases[] = {
        {"the plate",
            [] {
                lexora::SwitcherHUD::showWarning(
                    lexora::LayoutWarning::Preview::words("ghbdtn", "привет"), "Правый Shift", {}, {});
                return lexora::SwitcherHUD::warningPanel();
            },
            9},
        {"the notice",
            [] {
                lexora::SwitcherHUD::show("ghbdtn → привет");
                return lexora::SwitcherHUD::noticePanel();
            },
            10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvane::FloatingPanel* panel = c.show();
        QRect window = panel->geometry();
        // In the padding before the first glyph.
        ASSERT_TRUE(test::spinUntil([&] {
            return desktop.pixel(window.left() + 4, window.center().y()) != kSink;
        })) << "not shown";
        EXPECT_EQ(desktop.pixel(window.left(), window.top()), kSink);
        EXPECT_EQ(desktop.pixel(window.right(), window.bottom()), kSink);
        // The corners' squares, as far in as the shape's curve reaches.
        const int reach = c.radius / 2;
        std::ostringstream black;
        for (QPoint corner : {window.topLeft(), window.topRight() - QPoint(reach - 1, 0),
                 window.bottomLeft() - QPoint(0, reach - 1),
                 window.bottomRight() - QPoint(reach - 1, reach - 1)})
            for (int dy = 0; dy < reach; ++dy)
                for (int dx = 0; dx < reach; ++dx) {
                    QPoint at = corner + QPoint(dx, dy);
                    if (isBlack(desktop.pixel(at.x(), at.y())))
                        black << " " << at.x() - window.left() << "," << at.y() - window.top();
                }
        EXPECT_EQ(black.str(), "") << "black in the window at";
        // Gone, so that it covers nothing of the next.
        clock.advance(2s);
        lexora::SwitcherHUD::hideWarning();
        ASSERT_TRUE(
            test::spinUntil([&] { return desktop.pixel(window.left() + 4, window.center().y()) == kSink; }));
    }
}
