#include "app/textio/Clipboard.h"
#include "kit/diagnostics/DiagnosticsTesting.h"
#include "platform/pasteboard/X11SelectionWatch.h"
#include "platform/qt/ClipboardHandOver.h"
#include "platform/x11/X11Clients.h"
#include "platform/x11/X11Connection.h"

#include <gtest/gtest.h>

#include "tests/platform_x11/QtCatchUp.h"
#include "tests/platform_x11/RealClipboardTest.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"
#include "tests/support/TempDir.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using platform::Pasteboard;

namespace {

// Counts the requests other programs make for this process's clipboard: a manager's reads. Its
// own readers, on connections of their own, are this program's.
class OthersRequests final : public QAbstractNativeEventFilter {
public:
    OthersRequests() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~OthersRequests() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    OthersRequests(const OthersRequests&) = delete;
    OthersRequests& operator=(const OthersRequests&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_selection_request_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7F) != XCB_SELECTION_REQUEST)
            return false;
        if (!platform::x11SameProgram(platform::sharedX11Display(), event->requestor, event->owner))
            ++count;
        return false;
    }

    int count = 0;
};

class ClipboardManagersTest : public test::RealClipboardTest {
protected:
    // `program` running with a home of its own.
    std::unique_ptr<test::ChildProcess> startManager(const std::string& path, const std::vector<std::string>& arguments)
    {
        return std::make_unique<test::ChildProcess>(path,
            std::vector<std::string>{"HOME=" + home_.path().string(), "XDG_CONFIG_HOME=" + (home_ / "config").string(),
                "XDG_DATA_HOME=" + (home_ / "data").string(), "XDG_CACHE_HOME=" + (home_ / "cache").string()},
            arguments);
    }

private:
    test::TempDir home_;
};

// What the program logged since the log was last cleared, a line each.
std::string loggedLines()
{
    std::string lines;
    for (const auto& entry : orvane::DiagnosticsTesting::unifiedLogEntries())
        lines += entry.message + "\n";
    return lines;
}

} // namespace

// Clipboard managers read each new clipboard and keep what they read: parcellite fills a clipboard
// nobody owns with its newest item, xclipboard takes each new clipboard over and serves it back,
// CopyQ keeps nothing of a clipboard marked as a password manager's. Each sees a paste's text as it passes; nothing of it is left for the user's next
// paste: an empty clipboard stays empty, and the user's text comes back.
TEST_F(ClipboardManagersTest, NoneKeepsAnythingOfAPastesText)
{
    const std::string passing = "passing text";
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        bool takesEachClipboard = false;
    } managers[] = {
        {"parcellite", {"--no-icon"}},
        {"xclipboard", {}, true},
        {"copyq", {}},
    };
    for (const auto& m : managers) {
        for (const std::string users : {"", "user's text, скопированный"}) {
            // xclipboard offers its last text again whenever it loses the clipboard to one without
            // text: with it, no clipboard is ever empty.
            if (m.takesEachClipboard && users.empty())
                continue;
            SCOPED_TRACE(std::string(m.program) + (users.empty() ? ", the clipboard empty" : ", the user's text"));
            const std::string path = std::string("/usr/bin/") + m.program;
            LEXORA_REQUIRE(std::filesystem::exists(path), path + " is not installed (scripts/setup)");
            orvane::DiagnosticsTesting::clearUnifiedLog();
            OthersRequests requests;
            auto manager = startManager(path, m.arguments);
            platform::X11SelectionWatch watch(display());
            // The user's clipboard is written once the manager watches: it looks at it. An empty
            // one is ours with no types, as the program leaves a clipboard nobody owned.
            ASSERT_TRUE(test::spinUntil(
                [&] {
                    if (requests.count > 0)
                        return true;
                    board_.write({users.empty() ? platform::PasteboardItem{}
                                                : platform::PasteboardItem{{Pasteboard::kTextType, users}}});
                    return test::spinUntil([&] { return requests.count > 0; }, 1);
                },
                30))
                << "the manager never looked at the user's clipboard";
            if (m.takesEachClipboard) {
                ASSERT_TRUE(test::spinUntil(
                    [&] { return watch.current().window != 0 && !QGuiApplication::clipboard()->ownsClipboard(); }, 30))
                    << "the manager never took the clipboard over";
            }
            // Qt's clock has reached the manager's last take: our next write is not refused for an
            // older time.
            ASSERT_NE(test::catchUpTimeWithXServer(), 0u);

            // The target reads the text once the manager has looked at it too (one that sees the
            // password manager's mark reads no more).
            const int before = requests.count;
            std::string pasted;
            onShortcut = [&] {
                EXPECT_TRUE(test::spinUntil([&] { return requests.count > before; }, 30))
                    << "the manager never looked at the paste's text";
                pasted = textFromOutside();
            };
            bool finished = false;
            lexora::Clipboard::paste(passing, std::nullopt, [&] { finished = true; });
            ASSERT_TRUE(test::spinUntil([&] { return finished; }, 60));
            onShortcut = nullptr;
            EXPECT_EQ(pasted, passing);

            // The manager has looked at the clipboard since, or filled it, or taken it over.
            const int asked = requests.count;
            EXPECT_TRUE(test::spinUntil(
                [&] {
                    return requests.count > asked
                        || (watch.current().window != 0 && !QGuiApplication::clipboard()->ownsClipboard());
                },
                30));
            EXPECT_TRUE(test::spinUntil([&] { return textFromOutside() == users; }, 30)) << textFromOutside() << "\n"
                                                                                        << loggedLines();
        }
    }
}

// As the program ends, the clipboard it holds goes to the desktop's clipboard manager, which offers
// it from then on, and the program holds it no more: Qt, ending, waits for no manager's answer.
// xfce4-clipman reads the clipboard and never says it is done; the tests' own manager says so.
TEST_F(ClipboardManagersTest, TheClipboardGoesToTheManagerAsTheProgramEnds)
{
    const std::string users = "user's text, скопированный";
    const struct {
        const char* name;
        std::string path;
    } managers[] = {{"xfce4-clipman", "/usr/bin/xfce4-clipman"}, {"the tests' manager", "./clipboard_manager"}};
    for (const auto& m : managers) {
        SCOPED_TRACE(m.name);
        LEXORA_REQUIRE(std::filesystem::exists(m.path), m.path + " is not installed (scripts/setup)");
        auto manager = startManager(m.path, {});
        Display* display = platform::sharedX11Display();
        const Atom managerSelection = XInternAtom(display, "CLIPBOARD_MANAGER", False);
        ASSERT_TRUE(test::spinUntil([&] { return XGetSelectionOwner(display, managerSelection) != None; }, 30))
            << "the manager never took CLIPBOARD_MANAGER";
        board_.write({{{Pasteboard::kTextType, users}}});
        ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());

        platform::handClipboardToManager();
        EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
        EXPECT_TRUE(test::spinUntil([&] { return textFromOutside() == users; }, 30)) << textFromOutside();
    }
}
