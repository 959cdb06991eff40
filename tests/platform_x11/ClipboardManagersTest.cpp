#include "app/textio/Clipboard.h"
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

} // namespace

// parcellite keeps what it reads, and fills a clipboard nobody owns with its newest item: the text a
// paste passes among them (clipit and xfce4-clipman never look at a clipboard marked as a password
// manager's). With the user's clipboard empty, nothing of the paste's text is left for the user's
// next paste.
TEST_F(ClipboardManagersTest, NoneKeepsAnythingOfAPastesText)
{
    const std::string passing = "passing text";
    const struct {
        const char* program;
        std::vector<std::string> arguments;
    } managers[] = {{"parcellite", {"--no-icon"}}};
    for (const auto& m : managers) {
        SCOPED_TRACE(m.program);
        const std::string path = std::string("/usr/bin/") + m.program;
        LEXORA_REQUIRE(std::filesystem::exists(path), path + " is not installed (scripts/setup)");
        board_.write({});
        // Qt has told of that change: told late, it would look like another program's copy.
        ASSERT_NE(test::catchUpTimeWithXServer(), 0u);
        OthersRequests requests;
        auto manager = startManager(path, m.arguments);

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

        // The manager has looked at the clipboard since, or filled it.
        const int asked = requests.count;
        platform::X11SelectionWatch watch(display());
        EXPECT_TRUE(test::spinUntil(
            [&] {
                return requests.count > asked
                    || (watch.current().window != 0 && !QGuiApplication::clipboard()->ownsClipboard());
            },
            30));
        EXPECT_EQ(textFromOutside(), "");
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
