#include "app/textio/Clipboard.h"
#include "kit/diagnostics/Log.h"
#include "platform/pasteboard/X11SelectionReader.h"
#include "platform/qt/QtPasteboard.h"

#include <gtest/gtest.h>

#include "tests/platform_x11/ClipboardOwnerText.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <fstream>
#include <future>

using platform::Pasteboard;
using platform::PasteboardSnapshot;
using platform::X11SelectionReader;
using namespace std::chrono_literals;

namespace {

constexpr size_t kMegabyte = size_t(1) << 20;

// The user's clipboard held by a program that sends large text in chunks (INCR), as GTK programs
// and xclip do, against this process's real clipboard.
class ClipboardIncrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(!display().empty(), "Xvfb is not available");
        platform::installPasteboard(&board_);
        lexora::Clipboard::installKeyPoster({[this](uint16_t, uint64_t) {
                                                 if (onShortcut)
                                                     onShortcut();
                                             },
            [] { return lexora::Clipboard::Exchange::shortcuts; }});
    }
    void TearDown() override
    {
        lexora::Clipboard::installKeyPoster({});
        platform::installPasteboard(nullptr);
    }

    static const std::string& display() { return test::x11TestEnvironment().displayName(); }

    // A test owner takes the clipboard with `bytes` of text; waits until this process knows.
    std::unique_ptr<test::ChildProcess> owner(size_t bytes, const std::string& mode)
    {
        auto program = std::make_unique<test::ChildProcess>("./clipboard_owner", std::vector<std::string>{});
        int64_t before = board_.changeCount();
        program->send("own " + std::to_string(bytes) + " " + mode);
        EXPECT_EQ(program->readLine(), "owned");
        EXPECT_TRUE(test::catchUpWithXServer());
        EXPECT_NE(board_.changeCount(), before);
        return program;
    }

    // The clipboard as another program reads it, with time to spare; this process's event loop runs
    // meanwhile, so that it can serve what it holds itself.
    static std::string textFromOutside()
    {
        auto reading = std::async(std::launch::async, [] {
            X11SelectionReader::Limits patient{5s, 20s, X11SelectionReader::kSizeCapBytes};
            return X11SelectionReader(display()).read(patient);
        });
        test::spinUntil([&] { return reading.wait_for(0s) == std::future_status::ready; }, 30);
        PasteboardSnapshot snapshot = reading.get();
        if (snapshot.items.empty() || !snapshot.items[0].count(Pasteboard::kTextType))
            return snapshot.missing;
        return snapshot.items[0].at(Pasteboard::kTextType);
    }

    platform::QtPasteboard board_;
    std::function<void()> onShortcut;
};

std::string sizes(const std::string& got, const std::string& expected)
{
    return "got " + std::to_string(got.size()) + " bytes of " + std::to_string(expected.size());
}

int threadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Threads:"))
            return std::stoi(line.substr(8));
    return -1;
}

} // namespace

TEST_F(ClipboardIncrTest, LargeTextIsReadInChunksByteForByte)
{
    for (size_t bytes : {kMegabyte, 5 * kMegabyte}) {
        auto program = owner(bytes, "serve");
        std::string expected = test::clipboardOwnerText(bytes);
        PasteboardSnapshot snapshot = X11SelectionReader(display()).read();
        EXPECT_TRUE(snapshot.complete()) << snapshot.missing;
        ASSERT_EQ(snapshot.items.size(), 1u);
        const std::string& text = snapshot.items[0][Pasteboard::kTextType];
        EXPECT_TRUE(text == expected) << sizes(text, expected);
        EXPECT_EQ(program->readLine(), "sent " + std::to_string(expected.size()));
    }
}

// Past the size cap the read gives up, yet takes the rest of the owner's chunks: an owner left
// writing to a closed window dies of BadWindow (xclip does).
TEST_F(ClipboardIncrTest, ATransferPastTheCapIsIncompleteAndTheOwnerFinishesCleanly)
{
    auto program = owner(5 * kMegabyte, "serve");
    X11SelectionReader::Limits limits;
    limits.sizeCapBytes = kMegabyte;
    X11SelectionReader reader(display());
    PasteboardSnapshot snapshot = reader.read(limits);
    EXPECT_FALSE(snapshot.complete());
    EXPECT_TRUE(snapshot.items.empty());
    EXPECT_EQ(program->readLine(), "sent " + std::to_string(test::clipboardOwnerText(5 * kMegabyte).size()));
}

// Every transient write restores the user's large clipboard byte for byte; when the owner stalls,
// dies or breaks off mid-transfer, the clipboard keeps the pasted text rather than being emptied
// or cut short, and the log says why.
TEST_F(ClipboardIncrTest, PasteRestoresALargeClipboardAndNeverEmptiesIt)
{
    const std::string pasted = "вставленный текст";
    struct Case {
        size_t bytes;
        const char* mode;
        bool restored;
    };
    for (const Case& c : {Case{kMegabyte, "serve", true}, Case{5 * kMegabyte, "serve", true},
             Case{kMegabyte, "stall", false}, Case{kMegabyte, "die", false}, Case{kMegabyte, "vanish", false}}) {
        SCOPED_TRACE(std::to_string(c.bytes) + " " + c.mode);
        auto program = owner(c.bytes, c.mode);
        orvane::Log::flush();
        std::optional<std::string> logBefore = orvane::Log::tail(2);
        bool done = false;
        lexora::Clipboard::paste(pasted, std::nullopt, [&] { done = true; });
        ASSERT_TRUE(test::spinUntil([&] { return done; }));
        std::string expected = c.restored ? test::clipboardOwnerText(c.bytes) : pasted;
        std::string text = textFromOutside();
        EXPECT_TRUE(text == expected) << sizes(text, expected);
        if (!c.restored) {
            orvane::Log::flush();
            std::string line = orvane::Log::tail(2).value_or("");
            EXPECT_NE(line, logBefore.value_or(""));
            EXPECT_NE(line.find("Буфер обмена оставлен как есть"), std::string::npos) << line;
        }
    }
}

TEST_F(ClipboardIncrTest, CopySelectionRestoresALargeClipboard)
{
    test::ChildProcess front("./accessible_helper", {"QT_QPA_PLATFORM=xcb"});
    LEXORA_REQUIRE(front.readLine().starts_with("ready "), "the helper did not start");
    // The front program's first copy, seen here, brings this process's X clock up to its own.
    int64_t before = board_.changeCount();
    front.send("copy warm-up");
    ASSERT_EQ(front.readLine(), "copied");
    ASSERT_TRUE(test::spinUntil([&] { return board_.changeCount() != before; }));
    auto program = owner(kMegabyte, "serve");
    onShortcut = [&] { front.send("copy selected"); };

    std::optional<std::optional<lexora::Clipboard::Copied>> result;
    // A generous time-out: a loaded machine must not turn this into a copy that never came.
    lexora::Clipboard::copySelection(5s, [&](auto copied) { result = copied; });
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->text, "selected");
    EXPECT_EQ(front.readLine(), "copied");
    std::string expected = test::clipboardOwnerText(kMegabyte);
    std::string text = textFromOutside();
    EXPECT_TRUE(text == expected) << sizes(text, expected);
}

// A read given up on leaves its thread draining the owner's transfer, or still naming an owner's
// endless targets; the reader's going ends it, as when the user quits.
TEST_F(ClipboardIncrTest, AReaderThatGoesLeavesNoThreadBehind)
{
    for (const char* mode : {"trickle", "crowd"}) {
        SCOPED_TRACE(mode);
        auto program = owner(5 * kMegabyte, mode);
        int before = threadCount();
        {
            X11SelectionReader reader(display());
            EXPECT_FALSE(reader.read().complete());
        }
        EXPECT_TRUE(test::spinUntil([&] { return threadCount() <= before; }, 3))
            << threadCount() << " threads, " << before << " before the read";
    }
}

// The reader alone in a program that quits right after its read, with a transfer done or one still
// under way: it exits cleanly (built with sanitizers, a thread that outlived the statics it uses
// makes it fail).
TEST_F(ClipboardIncrTest, QuittingRightAfterAReadIsClean)
{
    struct Case {
        const char* mode;
        size_t bytes;
        const char* read;
    };
    for (const Case& c : {Case{"serve", kMegabyte, "complete"}, Case{"stall", kMegabyte, "incomplete"},
             Case{"trickle", 5 * kMegabyte, "incomplete"}}) {
        SCOPED_TRACE(c.mode);
        auto program = owner(c.bytes, c.mode);
        test::ChildProcess reader("./clipboard_reader", {"DISPLAY=" + display()});
        EXPECT_EQ(reader.readLine(30), c.read);
        EXPECT_EQ(reader.exitCode(30), 0);
    }
}
