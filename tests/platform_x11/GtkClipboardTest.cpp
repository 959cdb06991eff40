#include "app/textio/Clipboard.h"
#include "platform/pasteboard/X11SelectionReader.h"
#include "platform/qt/QtPasteboard.h"

#include <gtest/gtest.h>

#include "tests/platform_x11/ClipboardOwnerText.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"
#include "tests/support/TempDir.h"

#include <future>

using platform::Pasteboard;
using platform::PasteboardSnapshot;
using platform::X11SelectionReader;
using namespace std::chrono_literals;

namespace {

constexpr size_t kMegabyte = size_t(1) << 20;

// A GTK 3 program copies and pastes, as Mousepad does; GTK serves UTF8_STRING with LF line ends and
// text/plain;charset=utf-8 with CRLF.
class GtkClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(!test::x11TestEnvironment().displayName().empty(), "Xvfb is not available");
        gtk_ = std::make_unique<test::ChildProcess>(
            TEST_DATA_DIR "/gtk/clipboard_owner.py", std::vector<std::string>{"GDK_BACKEND=x11"});
        LEXORA_REQUIRE(gtk_->readLine(30) == "ready", "the GTK program did not start (python3-gi, gir1.2-gtk-3.0)");
        platform::installPasteboard(&board_);
    }
    void TearDown() override { platform::installPasteboard(nullptr); }

    // The GTK program copies `text`; waits until this process knows.
    void gtkCopies(const std::string& text)
    {
        int64_t before = board_.changeCount();
        gtk_->send("own " + files_.write("copied", text).string());
        ASSERT_EQ(gtk_->readLine(30), "owned");
        ASSERT_TRUE(test::catchUpWithXServer());
        ASSERT_TRUE(test::spinUntil([&] { return board_.changeCount() != before; }));
    }

    // What the GTK program gets for `command` ("paste", or "target <name>"), while this process's
    // event loop runs to serve it.
    std::string gtkReads(const std::string& command)
    {
        gtk_->send(command + " " + (files_ / "read").string());
        std::string answer = gtk_->readLine(60);
        EXPECT_FALSE(answer.empty()) << command;
        return files_.read("read");
    }

    platform::QtPasteboard board_;
    std::unique_ptr<test::ChildProcess> gtk_;
    test::TempDir files_;
};

std::string sizes(const std::string& got, const std::string& expected)
{
    return "got " + std::to_string(got.size()) + " bytes of " + std::to_string(expected.size());
}

} // namespace

// The text is UTF8_STRING's, and written back each target carries the bytes GTK served: a GTK
// program pastes the clipboard it copied, byte for byte.
TEST_F(GtkClipboardTest, ARestoredGtkClipboardIsTheOneGtkCopied)
{
    // Three lines, then text that GTK sends in chunks.
    for (size_t bytes : {size_t(300), kMegabyte, 5 * kMegabyte}) {
        SCOPED_TRACE(bytes);
        std::string text = test::clipboardOwnerText(bytes);
        gtkCopies(text);
        std::string servedPlain = gtkReads("target text/plain;charset=utf-8");
        ASSERT_NE(servedPlain, text) << "GTK no longer serves CRLF line ends";

        // Patient: a loaded machine must not make the read incomplete.
        PasteboardSnapshot snapshot
            = X11SelectionReader(test::x11TestEnvironment().displayName())
                  .read({20s, X11SelectionReader::kSizeCapBytes});
        ASSERT_TRUE(snapshot.complete()) << snapshot.missing;
        ASSERT_EQ(snapshot.items.size(), 1u);
        const std::string& read = snapshot.items[0][Pasteboard::kTextType];
        EXPECT_TRUE(read == text) << sizes(read, text);

        lexora::Clipboard::restore(snapshot);
        std::string clipboard = lexora::Clipboard::string().value_or("");
        EXPECT_TRUE(clipboard == text) << sizes(clipboard, text);
        std::string pasted = gtkReads("paste");
        EXPECT_TRUE(pasted == text) << sizes(pasted, text);
        std::string plain = gtkReads("target text/plain;charset=utf-8");
        EXPECT_TRUE(plain == servedPlain) << sizes(plain, servedPlain);
    }
}
