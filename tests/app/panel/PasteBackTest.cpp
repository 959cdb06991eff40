/*
 * Checks how a paste waits for the window that was active before the panel, using simulated focus
 * and a simulated clock. Each test notes the previous window, changes which one is active, and
 * then looks at the recorded key strokes, focus requests or clipboard. The previous window has to
 * be recorded while it is still active, before the panel takes the focus.
 */
#include "app/panel/PasteBack.h"
#include "platform/windows/sim/SimWindowFocus.h"
#include "tests/app/textio/SimDesktopTest.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr platform::WindowFocus::WindowID kEditor = 7;
constexpr platform::WindowFocus::WindowID kPanel = 9;

class PasteBackTest : public test::SimDesktopTest {
protected:
    PasteBackTest() { startApp(); }

    // Counts recorded strokes of the V key, whatever their modifier flags. Each comparison adds 0
    // or 1.
    size_t pastes() const
    {
        size_t count = 0;
        for (const auto& [keyCode, flags] : keys)
            count += keyCode == lexora::Clipboard::kKeyV;
        return count;
    }

    platform::sim::SimWindowFocus focus;
    lexora::PasteBack back{focus};
};

} // namespace

TEST_F(PasteBackTest, PastesOnceThePreviousWindowIsBack)
{
    // Times are measured from the call to paste(). An empty `returnsAfter` means the focus comes
    // back only if the request is granted.
    struct Case {
        const char* name;
        // When the window manager hands the focus back by itself, after the panel closed.
        std::optional<std::chrono::milliseconds> returnsAfter;
        bool grantsRequest;
        std::chrono::milliseconds pastedBy;
        size_t requests;
    };
    const Case cases[] = {
        {"back at once: no request", 59ms, false, 60ms, 0},
        {"back on request", std::nullopt, true, 60ms, 1},
        {"back late, within the wait", 200ms, false, 200ms, 1},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so strokes and requests left from the previous case would
        // spoil the counts.
        keys.clear();
        focus.requests.clear();
        focus.active = kEditor;
        back.recordPrevious();
        focus.active = kPanel;
        focus.grantsActivation = c.grantsRequest;
        back.paste("ответ", std::nullopt);
        loop.advance(59ms);
        EXPECT_EQ(pastes(), 0u) << c.name;
        if (c.returnsAfter) {
            loop.advance(*c.returnsAfter - 59ms);
            focus.active = kEditor;
        }
        // Stops 10 ms after `pastedBy`, less the time already spent. For the late case that is 200
        // + 10 - 200 = 10 ms; for the other two, 60 + 10 - 59 = 11 ms.
        loop.advance(c.pastedBy + 10ms - std::max(c.returnsAfter.value_or(59ms), 59ms));
        EXPECT_EQ(pastes(), 1u) << c.name;
        EXPECT_EQ(focus.requests.size(), c.requests) << c.name;
        // A further second would reveal a second paste from a timer left running.
        loop.advance(1s);
        EXPECT_EQ(pastes(), 1u) << c.name;
    }
}

TEST_F(PasteBackTest, LeavesTheTextOnTheClipboardWhenTheWindowNeverReturns)
{
    // The window first refuses to come back, then no longer exists. The order matters, since
    // `gone` is not emptied between passes. Each pass uses its own text, so a clipboard left from
    // the first can't satisfy the second.
    for (bool gone : {false, true}) {
        keys.clear();
        focus.active = kEditor;
        back.recordPrevious();
        focus.active = kPanel;
        focus.grantsActivation = false;
        if (gone)
            focus.gone.insert(kEditor);
        back.paste(gone ? "ушло" : "не вернулось", std::nullopt);
        loop.advance(1s);
        EXPECT_EQ(pastes(), 0u);
        EXPECT_EQ(lexora::Clipboard::string(), gone ? "ушло" : "не вернулось");
    }
}

TEST_F(PasteBackTest, WithNoWindowNotedPastesAfterTheDelay)
{
    back.recordPrevious();
    back.paste("текст", std::nullopt);
    // 60 ms is enough here, with no window to wait for.
    loop.advance(60ms);
    EXPECT_EQ(pastes(), 1u);
    EXPECT_TRUE(focus.requests.empty());
}

TEST_F(PasteBackTest, RefocusAsksOnlyWhenAnotherWindowIsActive)
{
    focus.active = kEditor;
    back.recordPrevious();
    back.refocus();
    EXPECT_TRUE(focus.requests.empty());
    focus.active = kPanel;
    back.refocus();
    EXPECT_EQ(focus.requests, std::vector<platform::WindowFocus::WindowID>{kEditor});
    // The test never sets this itself, so the granted request must have moved the focus.
    EXPECT_EQ(focus.active, kEditor);
}
