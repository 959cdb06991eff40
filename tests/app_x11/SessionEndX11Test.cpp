#include "tests/platform_x11/AtspiTree.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "app/settings/ActionsPage.h"
#include "app/settings/SnippetsPage.h"
#include "app/stores/ActionsStore.h"
#include "app/stores/SnippetsStore.h"
#include "app/stores/Storage.h"
#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Requirement.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Far beyond a start, or a session manager's turn, on a loaded machine.
constexpr double kSeconds = 30;
constexpr double kStartSeconds = 60;

// An editor of the settings, opened on a new item, and where the item's edited text is stored.
struct Editor {
    const char* name;
    const char* section;
    const char* addButton;
    // The new item's text in the field the user edits.
    std::string standIn;
    // That text of each stored item, read as the next start reads the store.
    std::function<std::vector<std::string>(lexora::Storage&)> stored;
};

// A user's desktop with its session manager, and the real program registered with it, its
// settings open (as without a key they open at launch) and read as a screen reader reads them.
class LoggedInUser {
public:
    // Skipped, or failed under CI, when a piece of the desktop is missing.
    void start()
    {
        LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
        desktop.prepareDatabase();
        manager = std::make_unique<test::ChildProcess>("./session_manager", std::vector<std::string>{});
        const std::string listening = manager->readLine(kSeconds);
        ASSERT_TRUE(listening.starts_with("listening ")) << "the session manager did not start: " << listening;
        program = std::make_unique<test::LexoraProcess>(desktop, service.url(), std::vector<std::string>{},
            test::Environment{{"SESSION_MANAGER", listening.substr(10)}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
        // A new client's first save, as a desktop asks for it.
        ASSERT_EQ(manager->readLine(kStartSeconds), "registered") << program->output();
        ASSERT_EQ(manager->readLine(kSeconds), "saved 1") << program->output();
    }

    // A new snippet or action, made by its page's button, whose stand-in the user has begun to
    // edit in its editor, not saved.
    void editANewOne(const Editor& editor)
    {
        test::AtspiObject section = test::waitForAtspi(program->pid(), [&](const test::AtspiObject& object) {
            return object.role() == "list item" && object.name() == editor.section && object.isShowing();
        }, kStartSeconds);
        ASSERT_TRUE(section) << "the settings did not open\n" << program->output();
        test::click(desktop.display(), section);
        test::AtspiObject add = test::waitForAtspi(program->pid(), [&](const test::AtspiObject& object) {
            return object.role() == "push button" && object.name() == editor.addButton && object.isShowing();
        });
        ASSERT_TRUE(add) << "no button " << editor.addButton;
        test::click(desktop.display(), add);
        auto field = [&](const std::string& held, bool focused) {
            return test::waitForAtspi(program->pid(), [&](const test::AtspiObject& object) {
                return object.role() == "text" && object.isShowing() && (!focused || object.isFocused())
                    && object.text() == held;
            });
        };
        test::AtspiObject standIn = field(editor.standIn, false);
        ASSERT_TRUE(standIn) << "the editor did not open";
        test::click(desktop.display(), standIn);
        ASSERT_TRUE(field(editor.standIn, true)) << "the field did not take the keyboard";
        for (KeySym key : {XK_End, XK_a}) {
            const KeyCode code = XKeysymToKeycode(desktop.display(), key);
            XTestFakeKeyEvent(desktop.display(), code, True, CurrentTime);
            XTestFakeKeyEvent(desktop.display(), code, False, CurrentTime);
        }
        XFlush(desktop.display());
        ASSERT_TRUE(field(editor.standIn + "a", true)) << "the edit did not reach the editor";
    }

    // The text of a question the program shows, else empty.
    std::string shownQuestion()
    {
        test::AtspiObject question = test::findAtspi(test::atspiApplication(program->pid()),
            [](const test::AtspiObject& object) { return object.role() == "alert" && object.isShowing(); });
        return question ? question.name() : std::string();
    }

    test::LexoraDesktop desktop;
    test::LoopbackServer service;
    std::unique_ptr<test::ChildProcess> manager;
    std::unique_ptr<test::LexoraProcess> program;
};

} // namespace

// A logout ends the program at once, with an edited snippet or action open: the session's end
// (save with shutdown, interaction allowed, then die) and SIGTERM neither ask the editor's question
// nor hold or cancel the logout. The edit is dropped; the store holds the item as last saved.
TEST(SessionEndX11Test, ALogoutEndsTheProgramAtOnceWithAnEditedEditor)
{
    const Editor editors[] = {
        {"snippet", "Сниппеты", "Новый сниппет", lexora::SnippetsPage::kNewText,
            [](lexora::Storage& storage) {
                lexora::SnippetsStore snippets(storage);
                std::vector<std::string> texts;
                for (const lexora::Snippet& snippet : snippets.all.get())
                    texts.push_back(snippet.text);
                return texts;
            }},
        {"action", "Действия", lexora::ActionsPage::kNewTitle, lexora::ActionsPage::kNewTitle,
            [](lexora::Storage& storage) {
                lexora::ActionsStore actions(storage);
                std::vector<std::string> titles;
                for (const lexora::AIAction& action : actions.all.get())
                    titles.push_back(action.title);
                return titles;
            }},
    };
    const struct {
        const char* name;
        std::function<void(LoggedInUser&)> end;
        // What the session manager hears from the end on, up to the client's going.
        std::vector<std::string> heard;
    } ends[] = {
        {"the session's end", [](LoggedInUser& user) { user.manager->send("end"); },
            {"shutdown-saved 1", "die", "closed"}},
        {"SIGTERM", [](LoggedInUser& user) { ::kill(user.program->pid(), SIGTERM); }, {"closed"}},
    };
    for (const Editor& editor : editors) {
        for (const auto& end : ends) {
            SCOPED_TRACE(std::string(editor.name) + ", " + end.name);
            LoggedInUser user;
            ASSERT_NO_FATAL_FAILURE(user.start());
            if (testing::Test::IsSkipped())
                return;
            ASSERT_NO_FATAL_FAILURE(user.editANewOne(editor));
            end.end(user);
            std::vector<std::string> heard;
            while (heard.size() < end.heard.size()) {
                std::string line = user.manager->readLine(kSeconds);
                if (line.empty())
                    break;
                heard.push_back(line);
            }
            EXPECT_EQ(heard, end.heard) << user.program->output();
            std::optional<int> status = user.program->waitForExit(kSeconds);
            if (!status) {
                ADD_FAILURE() << "the program still runs, showing «" << user.shownQuestion() << "»\n"
                              << user.program->output();
                continue;
            }
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n"
                                                                       << user.program->output();
            const std::string log = test::programLog(user.desktop);
            EXPECT_TRUE(log.ends_with("[INFO] Выход\n")) << "the shutdown did not run as a quit's:\n" << log;
            lexora::Storage storage(
                lexora::AppDatabase::open(user.desktop.dataHome() / "Lexora"), std::nullopt);
            const std::vector<std::string> stored = editor.stored(storage);
            EXPECT_EQ(std::ranges::count(stored, editor.standIn), 1);
            EXPECT_EQ(std::ranges::count(stored, editor.standIn + "a"), 0);
        }
    }
}
