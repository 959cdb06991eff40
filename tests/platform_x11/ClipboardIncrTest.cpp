#include "app/textio/Clipboard.h"
#include "kit/diagnostics/Log.h"
#include "platform/pasteboard/X11SelectionReader.h"
#include "platform/qt/QtPasteboard.h"

#include <gtest/gtest.h>

#include "tests/platform_x11/ClipboardOwnerText.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/platform_x11/RealClipboardTest.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <fstream>
#include <future>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own call (GCC installs no header for it).
extern "C" void __sanitizer_purge_allocator();
#endif

using platform::Pasteboard;
using platform::PasteboardSnapshot;
using platform::X11SelectionReader;
using namespace std::chrono_literals;

namespace {

constexpr size_t kMegabyte = size_t(1) << 20;
#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's slowdown puts a transfer of 5 MB past the one-second read limit.
constexpr size_t kLargest = kMegabyte;
#else
constexpr size_t kLargest = 5 * kMegabyte;
#endif

// The user's clipboard held by a program that sends large text in chunks (INCR), as GTK programs
// and xclip do, or that answers in odd ways, against this process's real clipboard.
class ClipboardIncrTest : public test::RealClipboardTest {
protected:
    // A test owner takes the clipboard with `bytes` of text; waits until this process knows.
    std::unique_ptr<test::ChildProcess> owner(size_t bytes, const std::string& mode, int delayMs = 0)
    {
        auto program = std::make_unique<test::ChildProcess>("./clipboard_owner", std::vector<std::string>{});
        int64_t before = board_.changeCount();
        program->send("own " + std::to_string(bytes) + " " + mode + " " + std::to_string(delayMs));
        EXPECT_EQ(program->readLine(), "owned");
        EXPECT_TRUE(test::catchUpWithXServer());
        EXPECT_NE(board_.changeCount(), before);
        return program;
    }

    // The clipboard as another program reads it (all its formats, or only the text), with time to
    // spare; this process's event loop runs meanwhile, so that it can serve what it holds itself.
    static std::string textFromOutside(bool textAlone = false)
    {
        auto reading = std::async(std::launch::async, [textAlone] {
            X11SelectionReader::Limits patient{60s, X11SelectionReader::kSizeCapBytes};
            X11SelectionReader reader(display());
            return textAlone ? reader.readTypes({Pasteboard::kTextType}, patient) : reader.read(patient);
        });
        test::spinUntil([&] { return reading.wait_for(0s) == std::future_status::ready; }, 90);
        PasteboardSnapshot snapshot = reading.get();
        if (snapshot.items.empty() || !snapshot.items[0].count(Pasteboard::kTextType))
            return snapshot.missing;
        return snapshot.items[0].at(Pasteboard::kTextType);
    }

};

std::string sizes(const std::string& got, const std::string& expected)
{
    return "got " + std::to_string(got.size()) + " bytes of " + std::to_string(expected.size());
}

// A number of this process's /proc status, such as "Threads:" or "VmRSS:" (in kB).
long statusValue(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(key))
            return std::stol(line.substr(key.size()));
    return -1;
}

int threadCount() { return int(statusValue("Threads:")); }

} // namespace

TEST_F(ClipboardIncrTest, LargeTextIsReadInChunksByteForByte)
{
    for (size_t bytes : {kMegabyte, kLargest}) {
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
    for (const Case& c :
        {Case{kMegabyte, "serve", true}, Case{kLargest, "serve", true}, Case{kMegabyte, "stall", false},
            Case{kMegabyte, "die", false}, Case{kMegabyte, "vanish", false}}) {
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

// A target that takes its Ctrl+V late, as a busy program does, still gets the pasted text, and the
// user's clipboard, held by another program, comes back after it did.
TEST_F(ClipboardIncrTest, APasteTakenLateGetsTheTextAndTheClipboardComesBackAfter)
{
    test::ChildProcess front("./accessible_helper", {"QT_QPA_PLATFORM=xcb"});
    LEXORA_REQUIRE(front.readLine().starts_with("ready "), "the helper did not start");
    for (int delay : {0, 1500}) {
        SCOPED_TRACE(delay);
        auto program = owner(1000, "serve");
        onShortcut = [&] { front.send("paste-late " + std::to_string(delay)); };
        bool done = false;
        lexora::Clipboard::paste("Lexora snippet", std::nullopt, [&] { done = true; });
        EXPECT_EQ(front.readLine(30), "pasted Lexora snippet");
        ASSERT_TRUE(test::spinUntil([&] { return done; }, 30));
        std::string expected = test::clipboardOwnerText(1000);
        std::string text = textFromOutside();
        EXPECT_TRUE(text == expected) << sizes(text, expected);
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

// A 35 MB text offered as UTF8_STRING and as text/plain;charset=utf-8, as GTK and Qt programs do,
// counts once against the 64 MB cap: the snapshot is whole and a paste puts it all back.
TEST_F(ClipboardIncrTest, ATextOfferedInTwoFormatsCountsOnceAgainstTheCap)
{
    const size_t bytes = 35 * kMegabyte;
    auto program = owner(bytes, "serve");
    const std::string text = test::clipboardOwnerText(bytes);
    PasteboardSnapshot snapshot
        = X11SelectionReader(display()).read({20s, X11SelectionReader::kSizeCapBytes});
    ASSERT_TRUE(snapshot.complete()) << snapshot.missing;
    ASSERT_EQ(snapshot.items.size(), 1u);
    for (const char* type : {Pasteboard::kTextType, "text/plain;charset=utf-8"}) {
        const std::string& read = snapshot.items[0][type];
        EXPECT_TRUE(read == text) << type << ": " << sizes(read, text);
    }
    lexora::Clipboard::restore(snapshot);
    std::string restored = textFromOutside(true);
    EXPECT_TRUE(restored == text) << sizes(restored, text) << (restored.size() < 200 ? restored : "");
}

// An owner whose transfer never ends: each read stops at the cap or the deadline, leaves at most one
// drain behind (the next read ends it), and the memory goes back once the reads are over.
TEST_F(ClipboardIncrTest, AnEndlessTransferCostsBoundedThreadsAndMemory)
{
    auto program = owner(5 * kMegabyte, "endless");
    const int threadsBefore = threadCount();
    const long residentBefore = statusValue("VmRSS:");
    {
        X11SelectionReader reader(display());
        for (int i = 0; i < 6; ++i) {
            EXPECT_FALSE(reader.read().complete());
            EXPECT_LE(threadCount(), threadsBefore + 2) << "after read " << i + 1;
        }
    }
    EXPECT_TRUE(test::spinUntil([&] { return threadCount() <= threadsBefore; }, 30));
    // A snapshot this thread freed after its reader trimmed stays in the reader's heap until the next
    // trim; what must not stay is memory anything still holds.
    malloc_trim(0);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back to catch late uses of it: that is not memory kept.
    __sanitizer_purge_allocator();
#endif
    const long grownKb = statusValue("VmRSS:") - residentBefore;
    EXPECT_LT(grownKb, 48 * 1024) << "resident memory grew by " << grownKb << " kB";
}

// A snapshot belongs to the clipboard's owner of the moment: a program that copies while this
// process's main loop has not turned yet (so Qt has not told of it) is read anew, and a paste
// would put back its text, not the older one.
TEST_F(ClipboardIncrTest, ASnapshotIsTheCurrentOwnersEvenBeforeTheMainLoopTurns)
{
    auto first = owner(100, "serve");
    ASSERT_TRUE(test::catchUpWithXServer());
    PasteboardSnapshot before = lexora::Clipboard::snapshot();
    ASSERT_EQ(before.items.at(0).at(Pasteboard::kTextType), test::clipboardOwnerText(100));
    test::ChildProcess second("./clipboard_owner", {});
    second.send("own 200 serve 0");
    ASSERT_EQ(second.readLine(), "owned");
    PasteboardSnapshot now = lexora::Clipboard::snapshot();
    ASSERT_EQ(now.items.size(), 1u);
    EXPECT_EQ(now.items[0][Pasteboard::kTextType], test::clipboardOwnerText(200));
}

// The owner gives the clipboard to another window while the text is read: the snapshot mixes two
// owners, is incomplete, and is not written back.
TEST_F(ClipboardIncrTest, AnOwnerChangeDuringTheReadMakesItIncomplete)
{
    auto program = owner(100, "handover");
    PasteboardSnapshot snapshot
        = X11SelectionReader(display()).read({20s, X11SelectionReader::kSizeCapBytes});
    EXPECT_FALSE(snapshot.complete());
}

// A clipboard a password manager marked secret: telling so asks its owner for the list of formats
// and the mark, never for the text.
TEST_F(ClipboardIncrTest, ASecretIsKnownWithoutFetchingIt)
{
    auto program = owner(100, "secret");
    EXPECT_TRUE(lexora::Clipboard::isConcealed());
    program->send("own 100 serve 0"); // a line after the requests, to read up to
    std::vector<std::string> asked;
    for (std::string line = program->readLine(); line != "owned"; line = program->readLine()) {
        ASSERT_FALSE(line.empty());
        asked.push_back(line);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"asked TARGETS", "asked x-kde-passwordManagerHint"}));
}

// An owner that takes its time over every request, each on its own: the whole snapshot has the
// read limit, not each format, and what comes within it is whole.
TEST_F(ClipboardIncrTest, TheReadLimitIsForTheWholeSnapshot)
{
    for (int delayMs : {0, 150, 300}) {
        SCOPED_TRACE(delayMs);
        test::ChildProcess program("./clipboard_owner", {});
        program.send("own 100 serve " + std::to_string(delayMs));
        ASSERT_EQ(program.readLine(), "owned");
        PasteboardSnapshot snapshot = X11SelectionReader(display()).read();
        ASSERT_TRUE(snapshot.complete()) << snapshot.missing;
        EXPECT_EQ(snapshot.items.at(0).at(Pasteboard::kTextType), test::clipboardOwnerText(100));
    }
}

// A reader kept from running longer than the read limit (stopped here, starved by a busy machine in
// life) while its owner answers promptly, for the list of formats, each format and a large one's
// first chunk: the owner was in time, and the snapshot is whole. Stopped just as the answer is
// sent, the reader finds it there; stopped as it waits, it still waits for an answer that comes
// once it runs again.
TEST_F(ClipboardIncrTest, AReaderKeptFromRunningStillTakesAPromptOwnersWholeClipboard)
{
    struct Case {
        size_t bytes;
        int answerDelayMs;
        std::string starve;
        std::string starved;
    };
    const Case cases[] = {
        {100, 0, "", "starved TARGETS"},
        {kMegabyte, 0, "", "starved TARGETS"},
        {100, 30, " early", "starved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + c.starve);
        auto program = owner(c.bytes, "serve", c.answerDelayMs);
        test::ChildProcess reader("./clipboard_reader", {"DISPLAY=" + display()}, {"--on-line"});
        program->send("starve " + std::to_string(reader.pid()) + " 1200" + c.starve);
        ASSERT_EQ(program->readLine(), "starving");
        reader.send("read");
        EXPECT_EQ(reader.readLine(60), "complete");
        EXPECT_EQ(program->readLine(30), c.starved);
        EXPECT_EQ(reader.exitCode(30), 0);
    }
}
