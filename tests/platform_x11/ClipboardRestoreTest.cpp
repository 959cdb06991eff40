#include "app/textio/Clipboard.h"
#include "platform/pasteboard/X11SelectionReader.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/x11/X11Clients.h"
#include "platform/x11/X11Connection.h"

#include <gtest/gtest.h>

#include "tests/platform_x11/ClipboardOwnerText.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/platform_x11/RealClipboardTest.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <X11/Xlib.h>

#include <future>
#include <utility>

using platform::Pasteboard;
using namespace std::chrono_literals;

namespace {

// The real clipboard, with a hook on the first change the copy sees.
class WatchedPasteboard final : public Pasteboard {
public:
    explicit WatchedPasteboard(Pasteboard& inner)
        : inner_(inner)
        , initial_(inner.changeCount())
        , initialOwner_(inner.owner())
    {
    }
    int64_t changeCount() override
    {
        int64_t count = inner_.changeCount();
        if (count != initial_)
            firstChange();
        return count;
    }
    platform::PasteboardOwner owner() override
    {
        platform::PasteboardOwner owner = inner_.owner();
        if (owner != initialOwner_)
            firstChange();
        return owner;
    }
    bool heldByFocusedProgram() override { return inner_.heldByFocusedProgram(); }
    std::vector<platform::PasteboardItem> items() override { return inner_.items(); }
    platform::PasteboardSnapshot snapshot() override { return inner_.snapshot(); }
    void write(const std::vector<platform::PasteboardItem>& items) override { inner_.write(items); }

    std::function<void()> onFirstChange;

private:
    void firstChange()
    {
        if (auto call = std::exchange(onFirstChange, nullptr))
            call();
    }

    Pasteboard& inner_;
    int64_t initial_;
    platform::PasteboardOwner initialOwner_;
};

} // namespace

// The simulated copy against real X clients: the front application copies its selection, and
// another program writes to the clipboard as soon as the copy has seen it, while it settles.
TEST(ClipboardRestore, AnotherProgramsWriteDuringTheCopyIsKept)
{
    LEXORA_REQUIRE(!test::x11TestEnvironment().displayName().empty(), "Xvfb is not available");
    test::ChildProcess front("./accessible_helper", {"QT_QPA_PLATFORM=xcb"});
    test::ChildProcess other("./accessible_helper", {"QT_QPA_PLATFORM=xcb"});
    const std::string frontReady = front.readLine();
    LEXORA_REQUIRE(frontReady.starts_with("ready ") && other.readLine().starts_with("ready "),
        "the helpers did not start");
    // The front program has the keyboard, as a window manager gives it: only its copy is the
    // selection. Back to the pointer when it goes.
    const unsigned long frontWindow = std::stoul(frontReady.substr(6));
    Display* display = platform::sharedX11Display();
    XSetInputFocus(display, frontWindow, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(test::spinUntil(
        [&] { return platform::x11SameProgram(display, platform::x11FocusWindow(display), frontWindow); }, 30));
    platform::QtPasteboard real;
    // A first copy by each program, seen here, also brings this process's X clock up to theirs.
    for (auto* program : {&front, &other}) {
        int64_t before = real.changeCount();
        program->send("copy warm-up");
        ASSERT_EQ(program->readLine(), "copied");
        ASSERT_TRUE(test::spinUntil([&] { return real.changeCount() != before; }));
    }
    real.write({{{Pasteboard::kTextType, "user's text"}}});
    WatchedPasteboard board(real);
    platform::installPasteboard(&board);
    board.onFirstChange = [&] { other.send("copy another program"); };
    lexora::Clipboard::installKeyPoster({[&](uint16_t, uint64_t) { front.send("copy selected"); }, {}});

    std::optional<std::optional<lexora::Clipboard::Copied>> result;
    // A generous time-out: a loaded machine must not turn this into a copy that never came.
    lexora::Clipboard::copySelection(30s, [&](auto copied) { result = copied; });
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 60));
    // The front program's copy may be gone before it is read; the other's is never taken for it.
    EXPECT_TRUE(!*result || (*result)->text == "selected") << "the selection read: " << (*result)->text;
    EXPECT_FALSE(board.onFirstChange) << "the clipboard's change was never looked at";
    EXPECT_EQ(front.readLine(), "copied");
    EXPECT_EQ(other.readLine(), "copied");

    std::string dump;
    test::spinUntil(
        [&] {
            front.send("dump");
            dump = front.readLine();
            return dump.find("|another program|") != std::string::npos;
        },
        60);
    EXPECT_NE(dump.find("|another program|"), std::string::npos) << dump;
    lexora::Clipboard::installKeyPoster({});
    platform::installPasteboard(nullptr);
}

namespace {

class ClipboardRestoreTest : public test::RealClipboardTest {
protected:
    // `other` takes the clipboard (`bytes` of its text) at a time past `before`'s, that of an
    // event Qt has already handled, and the server has granted it; this process's loop does not
    // turn meanwhile. False when it never did.
    static bool takeAtAHandledTime(test::ChildProcess& other, int bytes, platform::X11SelectionWatch& watch,
        const platform::X11SelectionWatch::Owner& before)
    {
        unsigned long clock = 0;
        if (!test::spinUntil([&] { return (clock = test::catchUpTimeWithXServer()) > before.time; }, 60))
            return false;
        other.send("own " + std::to_string(bytes) + " serve 0 " + std::to_string(clock));
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (watch.current() == before && std::chrono::steady_clock::now() < deadline) { }
        return watch.current().window != before.window;
    }

    // The text a paste of ours serves: another program's if our write was refused.
    std::string pastedByUs(const std::string& text)
    {
        std::string pasted;
        onShortcut = [&] { pasted = textFromOutside(); };
        bool finished = false;
        lexora::Clipboard::paste(text, std::nullopt, [&] { finished = true; });
        EXPECT_TRUE(test::spinUntil([&] { return finished; }, 60));
        onShortcut = nullptr;
        return pasted;
    }
};

} // namespace

// Another program copies at the very time of the paste's own write, as the paste's keys go out:
// the X server gives it the clipboard, Qt never tells of it. Its copy stays; the user's does not
// come back over it.
TEST_F(ClipboardRestoreTest, ACopyAtThePastesOwnTimeIsKept)
{
    board_.write({{{Pasteboard::kTextType, "user's text"}}});
    test::ChildProcess other("./clipboard_owner", {});
    platform::X11SelectionWatch watch(display());
    onShortcut = [&] {
        other.send("own 100 serve 0 " + std::to_string(watch.current().time));
        EXPECT_EQ(other.readLine(), "owned");
    };
    bool done = false;
    lexora::Clipboard::paste("pasted", std::nullopt, [&] { done = true; });
    ASSERT_TRUE(test::spinUntil([&] { return done; }, 30));
    EXPECT_EQ(textFromOutside(), test::clipboardOwnerText(100));
}

namespace {

// The real clipboard, with a hook run once, on the first look at the clipboard after it is armed:
// there a paste or a copy decides whether the user's clipboard goes back. A copy reads the copied
// text first: `afterTextRead` runs then. `tellsFetches` false plays a clipboard that does not tell
// of requests, where the paste restores after a fixed delay.
class DecidingPasteboard final : public Pasteboard {
public:
    explicit DecidingPasteboard(Pasteboard& inner)
        : inner_(inner)
    {
    }
    int64_t changeCount() override
    {
        decide();
        return inner_.changeCount();
    }
    bool holdsOwnWrite(int64_t count) override
    {
        decide();
        return inner_.holdsOwnWrite(count);
    }
    platform::PasteboardOwner owner() override
    {
        decide();
        return inner_.owner();
    }
    std::optional<std::string> data(const std::string& type) override
    {
        std::optional<std::string> read = inner_.data(type);
        if (type == Pasteboard::kTextType)
            if (auto call = std::exchange(afterTextRead, nullptr))
                call();
        return read;
    }
    std::vector<platform::PasteboardItem> items() override { return inner_.items(); }
    platform::PasteboardSnapshot snapshot() override { return inner_.snapshot(); }
    void write(const std::vector<platform::PasteboardItem>& items) override { inner_.write(items); }
    void restore(const platform::PasteboardSnapshot& snapshot) override { inner_.restore(snapshot); }
    std::optional<int64_t> fetches() override { return tellsFetches ? inner_.fetches() : std::nullopt; }

    bool tellsFetches = true;
    std::function<void()> beforeDecision;
    std::function<void()> afterTextRead;

private:
    void decide()
    {
        if (auto call = std::exchange(beforeDecision, nullptr))
            call();
    }

    Pasteboard& inner_;
};

} // namespace

// Another program copies after the paste's write, with a time of its own that is older than an
// event this process has already handled (a program copying on a timer or a command line does),
// and this process's loop has not turned since: Qt has not told of it. Its copy stays, whether
// the paste's own restore decides or a later paste takes the saved clipboard over, and our next
// write is not refused.
TEST_F(ClipboardRestoreTest, ACopyQtHasNotToldOfYetIsKept)
{
    struct Case {
        const char* name;
        bool tellsFetches;
        bool laterPaste;
    };
    const Case cases[] = {
        {"the restore after a fixed delay", false, false},
        {"a later paste taking the saved clipboard over", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board_.write({{{Pasteboard::kTextType, "user's text"}}});
        DecidingPasteboard board(board_);
        board.tellsFetches = c.tellsFetches;
        platform::installPasteboard(&board);
        test::ChildProcess other("./clipboard_owner", {});
        platform::X11SelectionWatch watch(display());
        bool taken = false;
        auto takeAfterOurWrite = [&] { taken = takeAtAHandledTime(other, 100, watch, watch.current()); };

        int finished = 0;
        lexora::Clipboard::paste("pasted", std::nullopt, [&] { ++finished; });
        board.beforeDecision = takeAfterOurWrite;
        if (c.laterPaste) {
            ASSERT_EQ(finished, 0) << "the first paste ended before the second began";
            lexora::Clipboard::paste("pasted again", std::nullopt, [&] { ++finished; });
        }
        const int pastes = c.laterPaste ? 2 : 1;
        ASSERT_TRUE(test::spinUntil([&] { return finished == pastes; }, 60));
        ASSERT_TRUE(taken) << "the other program never took the clipboard";
        EXPECT_EQ(other.readLine(60), "owned");
        EXPECT_EQ(textFromOutside(), test::clipboardOwnerText(100));

        EXPECT_EQ(pastedByUs("next"), "next") << "our next write was refused";
        EXPECT_EQ(textFromOutside(), test::clipboardOwnerText(100));
        platform::installPasteboard(&board_);
    }
}

// The same after a copy: the front program copies on the copy's keys, and another program copies
// after it, at a time older than an event this process has already handled, before this process's
// loop turns. That program's copy stays, the front program's text is still the copy's, and our
// next write is not refused.
TEST_F(ClipboardRestoreTest, ACopyAfterTheCopiedOneQtHasNotToldOfYetIsKept)
{
    board_.write({{{Pasteboard::kTextType, "user's text"}}});
    DecidingPasteboard board(board_);
    platform::installPasteboard(&board);
    test::ChildProcess front("./clipboard_owner", {});
    test::ChildProcess other("./clipboard_owner", {});
    onShortcut = [&] {
        front.send("own 100 serve");
        EXPECT_EQ(front.readLine(60), "owned");
    };
    platform::X11SelectionWatch watch(display());
    bool taken = false;
    auto takeAfterTheCopy = [&] { taken = takeAtAHandledTime(other, 1000, watch, watch.current()); };
    board.afterTextRead = [&] { board.beforeDecision = takeAfterTheCopy; };

    std::optional<std::optional<lexora::Clipboard::Copied>> result;
    lexora::Clipboard::copySelection(30s, [&](auto copied) { result = copied; });
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 60));
    ASSERT_TRUE(taken) << "the other program never took the clipboard";
    EXPECT_EQ(other.readLine(60), "owned");
    ASSERT_TRUE(result->has_value()) << "the copy never saw the front program's copy";
    EXPECT_EQ((*result)->text, test::clipboardOwnerText(100));
    EXPECT_EQ(textFromOutside(), test::clipboardOwnerText(1000));

    EXPECT_EQ(pastedByUs("next"), "next") << "our next write was refused";
    EXPECT_EQ(textFromOutside(), test::clipboardOwnerText(1000));
    platform::installPasteboard(&board_);
}

// The copy of the selection takes only the copy of the program in front: another program's copy
// during the wait is kept and never read, whether or not a paste's saved clipboard was taken over,
// and a copy marked as a password manager's secret is never fetched, whoever made it.
TEST_F(ClipboardRestoreTest, OnlyTheFrontProgramsCopyIsTheSelection)
{
    const std::string users = "user's text";
    const std::string frontsText = test::clipboardOwnerText(100);
    const std::string othersText = test::clipboardOwnerText(1000);
    struct Case {
        const char* name;
        // How the program in front and another program copy on the copy's keys; none: they don't.
        const char* front;
        const char* other;
        // An earlier paste still waits to restore, and the other program copies at a time this
        // process has handled, before its loop turns.
        bool tookOver;
        std::optional<std::string> selection;
        std::string clipboard;
    };
    const Case cases[] = {
        {"the front program copies", "serve", nullptr, false, frontsText, users},
        {"the front program copies a secret", "secret", nullptr, false, std::nullopt, users},
        {"another program copies", nullptr, "serve", false, std::nullopt, othersText},
        {"another program copies a secret", nullptr, "secret", false, std::nullopt, othersText},
        {"another program copies while a paste waits", nullptr, "serve", true, std::nullopt, othersText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board_.write({{{Pasteboard::kTextType, users}}});
        test::ChildProcess front("./clipboard_owner", {});
        test::ChildProcess other("./clipboard_owner", {});
        front.send("focus");
        ASSERT_EQ(front.readLine(60), "focused");
        platform::X11SelectionWatch watch(display());
        if (c.tookOver) {
            // Its target never asks: it waits to restore.
            lexora::Clipboard::paste("pasted", std::nullopt);
        }
        bool othersTook = false;
        onShortcut = [&] {
            if (c.front) {
                front.send(std::string("own 100 ") + c.front);
                EXPECT_EQ(front.readLine(60), "owned");
            }
            if (c.other && c.tookOver) {
                othersTook = takeAtAHandledTime(other, 1000, watch, watch.current());
                EXPECT_EQ(other.readLine(60), "owned");
            } else if (c.other) {
                other.send(std::string("own 1000 ") + c.other);
                othersTook = other.readLine(60) == "owned";
            }
        };
        std::optional<std::optional<lexora::Clipboard::Copied>> result;
        lexora::Clipboard::copySelection(1s, [&](auto copied) { result = copied; });
        ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, 60));
        onShortcut = nullptr;
        EXPECT_TRUE(othersTook || !c.other) << "the other program never took the clipboard";
        EXPECT_EQ(result->has_value() ? std::optional((*result)->text) : std::nullopt, c.selection);

        // Only the list of types and the mark were asked for, if anything.
        for (test::ChildProcess* program : {&front, &other}) {
            program->send("ping");
            for (std::string line; (line = program->readLine(60)) != "pong";)
                EXPECT_TRUE(line == "asked TARGETS" || line == "asked x-kde-passwordManagerHint") << line;
        }
        EXPECT_EQ(textFromOutside(), c.clipboard);
    }
}
