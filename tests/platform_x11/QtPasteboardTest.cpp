#include "platform/pasteboard/X11SelectionReader.h"
#include "platform/qt/QtPasteboard.h"

#include <gtest/gtest.h>

#include "tests/platform_x11/ClipboardOwnerText.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <csignal>

using platform::Pasteboard;
using namespace std::chrono_literals;

namespace {

class QtPasteboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(!test::x11TestEnvironment().displayName().empty(), "Xvfb is not available");
        helper_ = std::make_unique<test::ChildProcess>(
            "./accessible_helper", std::vector<std::string>{"QT_QPA_PLATFORM=xcb"});
        LEXORA_REQUIRE(helper_->readLine().starts_with("ready "), "the helper did not start");
    }

    // Another program copies; waits until the clipboard tells of it.
    void otherProgram(const std::string& command)
    {
        int64_t before = board_.changeCount();
        helper_->send(command);
        ASSERT_EQ(helper_->readLine(), "copied");
        ASSERT_TRUE(test::spinUntil([&] { return board_.changeCount() != before; }));
    }

    platform::QtPasteboard board_;
    std::unique_ptr<test::ChildProcess> helper_;
};

} // namespace

TEST_F(QtPasteboardTest, AnotherProgramsDataIsReadWithoutBookkeepingTargets)
{
    otherProgram("copy-rich");
    auto items = board_.items();
    ASSERT_EQ(items.size(), 1u);
    const auto& item = items.front();
    EXPECT_EQ(item.at(Pasteboard::kTextType), "rich");
    EXPECT_NE(item.at(Pasteboard::kHtmlType).find("<b>rich</b>"), std::string::npos);
    EXPECT_EQ(item.at("application/x-lexora-test"), std::string("custom\0bytes", 12));
    EXPECT_TRUE(item.count("image/png"));
    for (const char* left : {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "UTF8_STRING", "image/bmp"})
        EXPECT_FALSE(item.count(left)) << left;
}

TEST_F(QtPasteboardTest, ASnapshotSurvivesARoundTrip)
{
    otherProgram("copy-rich");
    auto snapshot = board_.items();
    ASSERT_FALSE(snapshot.empty());

    int64_t before = board_.changeCount();
    board_.write({{{Pasteboard::kTextType, "ours"}}});
    EXPECT_GT(board_.changeCount(), before);
    helper_->send("dump");
    EXPECT_TRUE(helper_->readLine().find("|ours|") != std::string::npos);

    board_.write(snapshot);
    // The other program learns of the new content asynchronously (XFixes): ask until it has.
    std::string dump;
    test::spinUntil([&] {
        helper_->send("dump");
        dump = helper_->readLine();
        return dump.find("application/x-lexora-test") != std::string::npos;
    });
    EXPECT_NE(dump.find("application/x-lexora-test"), std::string::npos) << dump;
    EXPECT_NE(dump.find("image/png"), std::string::npos) << dump;
    EXPECT_NE(dump.find("|rich|"), std::string::npos) << dump;
    EXPECT_NE(dump.find("<b>rich</b>"), std::string::npos) << dump;
}

// Another program takes the clipboard at the very time of our own write: the X server gives it
// the clipboard, Qt never tells of it. It counts as a change at once, before this process's loop
// has turned, and once only.
TEST_F(QtPasteboardTest, ATakeAtOurOwnWritesTimeCountsAtOnce)
{
    platform::X11SelectionWatch watch;
    board_.write({{{Pasteboard::kTextType, "ours"}}});
    int64_t ours = board_.changeCount();
    const platform::X11SelectionWatch::Owner mine = watch.current();
    ASSERT_NE(mine.time, 0u);
    test::ChildProcess other("./clipboard_owner", {});
    other.send("own 100 serve 0 " + std::to_string(mine.time));
    // Waits on the server alone: this process's loop must not turn before the count is read.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (watch.current() == mine && std::chrono::steady_clock::now() < deadline) { }
    ASSERT_NE(watch.current(), mine) << "the other program never took the clipboard";
    EXPECT_EQ(board_.changeCount(), ours + 1);
    EXPECT_EQ(board_.items().at(0).at(Pasteboard::kTextType), test::clipboardOwnerText(100));
    ASSERT_EQ(other.readLine(), "owned");
    // Whatever Qt makes of it meanwhile counts no second change.
    EXPECT_TRUE(test::catchUpWithXServer());
    EXPECT_EQ(board_.changeCount(), ours + 1);
}

TEST_F(QtPasteboardTest, AHungOwnerCostsAtMostTheDeadline)
{
    otherProgram("copy held text");
    ::kill(helper_->pid(), SIGSTOP);
    platform::X11SelectionReader reader(test::x11TestEnvironment().displayName());
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(reader.read().items.empty());
    // The limit once, with room for a busy machine's delays (0.6 s seen at a load of 50 on two
    // cores); Qt's 5 s wait, or none at all, is beyond it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, platform::X11SelectionReader::kTotalTimeout + 2s);
    ::kill(helper_->pid(), SIGCONT);
    // The woken owner first works through the requests it slept on; it answers again soon after.
    auto items = reader.read().items;
    for (int attempt = 0; attempt < 10 && items.empty(); ++attempt)
        items = reader.read().items;
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.at(0).at(Pasteboard::kTextType), "held text");
}
