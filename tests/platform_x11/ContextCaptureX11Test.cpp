/*
 * Has a helper program copy plain words and then a marked secret to the real clipboard, and checks
 * that the captured context carries the first as text and the second only as a flag.
 */
#include "app/textio/ContextCapture.h"
#include "platform/qt/QtPasteboard.h"

#include <gtest/gtest.h>

#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

// A password manager's copy on the real clipboard: the panel may paste it but never reads it.
TEST(ContextCaptureX11, AClipboardMarkedSecretByItsOwnerIsConcealed)
{
    LEXORA_REQUIRE(!test::x11TestEnvironment().displayName().empty(), "Xvfb is not available");
    test::ChildProcess manager("./accessible_helper", {"QT_QPA_PLATFORM=xcb"});
    LEXORA_REQUIRE(manager.readLine().starts_with("ready "), "the helper did not start");
    platform::QtPasteboard board;
    platform::installPasteboard(&board);
    for (const auto& [command, concealed] : {std::pair{"copy plain words", false}, {"copy-secret hunter2", true}}) {
        // Taken before the command goes out, so that the wait below ends on this copy and the
        // capture can't run against the clipboard of the round before.
        int64_t before = board.changeCount();
        manager.send(command);
        ASSERT_EQ(manager.readLine(), "copied");
        ASSERT_TRUE(test::spinUntil([&] { return board.changeCount() != before; }));
        lexora::CapturedContext context = lexora::ContextCapture::frontmostOnly();
        EXPECT_EQ(context.clipboardConcealed, concealed) << command;
        EXPECT_EQ(context.clipboard, concealed ? "" : "plain words");
    }
    platform::installPasteboard(nullptr);
}
