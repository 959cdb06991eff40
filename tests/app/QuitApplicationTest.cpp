#include "app/QuitApplication.h"

#include "app/TrayMenu.h"
#include "app/runtime/AppModel.h"
#include "app/settings/ActionEditor.h"
#include "app/settings/ActionsPage.h"
#include "app/settings/EditorSheet.h"
#include "app/settings/SnippetEditor.h"
#include "app/settings/SnippetsPage.h"
#include "base/Json.h"
#include "kit/system/AppRelaunch.h"
#include "kit/updates/Updates.h"
#include "platform/defaults/sim/MemoryUserDefaults.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "platform/process/sim/RecordingLauncher.h"
#include "tests/app/settings/EditorTesting.h"
#include "tests/support/RecordingWindowOpener.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A content editor with edits: its window refuses to close until its page lets it go.
class OpenEditor : public lexora::EditorSheet {
public:
    OpenEditor()
        : EditorSheet(QSize(400, 300), {}, true, true, nullptr)
    {
    }
};

// The main loop's exit code, or 1 when nothing ended it in time: a quit refused or a question
// left unanswered fails the test instead of hanging it.
int runLoop()
{
    QTimer refused;
    refused.setSingleShot(true);
    QObject::connect(&refused, &QTimer::timeout, [] { QApplication::exit(1); });
    refused.start(30000);
    return QApplication::exec();
}

// The code the test ends the loop with when the program itself kept running.
constexpr int kStillRunning = 7;

} // namespace

// A termination signal ends the main loop while an editor is open, as Qt's own quit would not.
TEST(QuitApplicationTest, EndsTheMainLoopWhileAnEditorRefusesToClose)
{
    OpenEditor editor;
    editor.show();
    QTimer::singleShot(0, [] { lexora::quitApplication(); });
    EXPECT_EQ(runLoop(), 0);
    EXPECT_TRUE(editor.isVisible());
}

namespace {

// The program's tray menu, its stores in a database, and the snippets and actions pages, whose
// editors are open while the user chooses «Выйти из Lexora».
class TrayQuit : public ::testing::Test {
protected:
    TrayQuit()
    {
        access.states[platform::Privacy::accessibility] = platform::PrivacyState::granted;
        access.states[platform::Privacy::inputMonitoring] = platform::PrivacyState::granted;
        platform::installPrivacyAccess(&access);
        platform::installProcessLauncher(&launcher);
    }
    ~TrayQuit() override
    {
        platform::installProcessLauncher(nullptr);
        platform::installPrivacyAccess(nullptr);
    }

    void quitFromTheTray()
    {
        for (QAction* row : tray.menu().actions())
            if (row->text() == QStringLiteral("Выйти из Lexora"))
                return row->trigger();
        ADD_FAILURE() << "no quit row";
    }

    // The updater's relaunch once a new version is in place, ending the program as the program's
    // own quit does.
    void relaunchForAnUpdate() { orvane::Updates::standardRelaunch(lexora::requestQuit)(kExecutable); }

    // The ways the user's quit is reached, and whether each starts the new version afterwards.
    struct Way {
        const char* name;
        void (TrayQuit::*quit)();
        bool relaunches;
    };
    static constexpr Way kWays[] = {
        {"the tray's quit", &TrayQuit::quitFromTheTray, false},
        {"an update's relaunch", &TrayQuit::relaunchForAnUpdate, true},
    };
    static constexpr const char* kExecutable = "/opt/Lexora/bin/lexora";

    // The waiter that starts the new version once this process has ended, if one was started.
    size_t waitersStarted() const
    {
        const std::vector<std::string> waiter
            = {"-c", orvane::AppRelaunch::kWaiterScript, kExecutable, std::to_string(::getpid())};
        for (const auto& launch : launcher.launches)
            EXPECT_TRUE(launch.executable == "/bin/sh" && launch.arguments == waiter) << launch.executable;
        return launcher.launches.size();
    }

    std::string storedKeyword(const std::string& id)
    {
        model.snippets.reload();
        for (const auto& snippet : model.snippets.all.get())
            if (snippet.id == id)
                return snippet.keyword;
        return "<gone>";
    }
    std::string storedTitle(const std::string& id)
    {
        model.actions.reload();
        for (const auto& action : model.actions.all.get())
            if (action.id == id)
                return action.title;
        return "<gone>";
    }

    // As in the program: Qt's own quit (the session's end) quits at once.
    std::unique_ptr<QObject> quitAtOnce = lexora::quitAtOnceOnQtQuit(*qApp);
    platform::sim::SimPrivacyAccess access;
    platform::sim::RecordingLauncher launcher;
    lexora::AppModel model{std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt)};
    test::RecordingWindowOpener windows;
    platform::sim::MemoryUserDefaults defaults;
    orvane::Updates updates{[this] {
        orvane::Updates::Environment environment;
        environment.defaults = &defaults;
        return environment;
    }()};
    lexora::TrayMenu tray{model, windows, updates, {{}, {}, {}, [] { lexora::requestQuit(); }}};
    lexora::SnippetsPage snippets{model.snippets};
    lexora::ActionsPage actions{model.actions, {{"fast", "Быстрая", ""}}, nullptr};
};

} // namespace

// «Выйти из Lexora», or an update's relaunch, with an edited snippet or action asks the editor's
// own question: saving stores the edit and quits, not saving quits with the store as it was,
// cancelling stays. The relaunch starts the new version only once the quit goes on.
TEST_F(TrayQuit, AnEditorWithEditsAsksItsQuestionFirst)
{
    const lexora::Snippet address{base::newUUID(), ";адрес", "ул. Ленина, 1", true};
    ASSERT_TRUE(model.snippets.save(address));
    ASSERT_FALSE(model.actions.all.get().empty()) << "the stock actions";
    const lexora::AIAction action = model.actions.all.get().front();

    struct Editor {
        const char* name;
        std::function<lexora::EditorSheet*()> openEdited;
        std::function<QMessageBox*()> question;
        std::function<std::string()> stored;
        std::string before;
        std::string edited;
    };
    const Editor editors[] = {
        {"snippet",
            [&]() -> lexora::EditorSheet* {
                snippets.open(address.id);
                lexora::SnippetEditor* editor = snippets.editor();
                if (editor) {
                    editor->keywordField()->selectAll();
                    test::typeText(editor->keywordField(), QStringLiteral(";дом"));
                }
                return editor;
            },
            [&] { return snippets.saveQuestion(); }, [&] { return storedKeyword(address.id); }, ";адрес",
            ";дом"},
        {"action",
            [&]() -> lexora::EditorSheet* {
                actions.open(action.id);
                lexora::ActionEditor* editor = actions.editor();
                if (editor) {
                    editor->titleField()->selectAll();
                    test::typeText(editor->titleField(), QStringLiteral("Сократить"));
                }
                return editor;
            },
            [&] { return actions.saveQuestion(); }, [&] { return storedTitle(action.id); }, action.title,
            "Сократить"},
    };
    const struct {
        const char* answer;
        bool quits;
        bool saved;
    } answers[] = {{"Сохранить", true, true}, {"Не сохранять", true, false}, {"Отмена", false, false}};

    for (const Way& way : kWays) {
        for (const Editor& e : editors) {
            for (const auto& a : answers) {
                SCOPED_TRACE(std::string(way.name) + ", " + e.name + ", " + a.answer);
                launcher.launches.clear();
                QPointer<lexora::EditorSheet> editor = e.openEdited();
                ASSERT_TRUE(editor);
                editor->show();
                ASSERT_EQ(e.stored(), e.before);

                bool asked = false;
                // Ends the loop a turn after the cancel, the program having kept running.
                QTimer stillRunning;
                stillRunning.setSingleShot(true);
                QObject::connect(&stillRunning, &QTimer::timeout, [] { QApplication::exit(kStillRunning); });
                QTimer::singleShot(0, [&] {
                    (this->*way.quit)();
                    QMessageBox* question = e.question();
                    asked = question && question->isVisible();
                    if (!asked)
                        return; // the loop ended, or the test fails on the watchdog
                    test::click(question, a.answer);
                    // Whatever the answer set off has run by the next turn of the loop. An answer
                    // that quits and does not ends on the watchdog.
                    if (!a.quits)
                        stillRunning.start(0);
                });
                const int code = runLoop();

                EXPECT_TRUE(asked) << "no question before quitting";
                EXPECT_EQ(code, a.quits ? 0 : kStillRunning);
                EXPECT_EQ(e.stored(), a.saved ? e.edited : e.before);
                EXPECT_EQ(editor && editor->isVisible(), !a.quits)
                    << "cancelling keeps the editor and its edits";
                EXPECT_EQ(waitersStarted(), way.relaunches && a.quits ? 1u : 0u);
                // Back to the stored state for the next answer.
                snippets.open(std::nullopt);
                actions.open(std::nullopt);
                ASSERT_TRUE(model.snippets.save(address));
                lexora::AIAction restored = action;
                ASSERT_TRUE(model.actions.save(restored));
            }
        }
    }
}

// Without unsaved changes the tray's quit, or an update's relaunch, ends the program at once, also
// with a clean editor open.
TEST_F(TrayQuit, WithoutEditsItQuitsAtOnce)
{
    const lexora::Snippet address{base::newUUID(), ";адрес", "ул. Ленина, 1", true};
    ASSERT_TRUE(model.snippets.save(address));
    const struct {
        const char* name;
        bool editorOpen;
    } cases[] = {{"no editor", false}, {"a clean editor", true}};
    for (const Way& way : kWays) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            launcher.launches.clear();
            if (c.editorOpen) {
                snippets.open(address.id);
                ASSERT_TRUE(snippets.editor());
                snippets.editor()->show();
            }
            QTimer::singleShot(0, [&] { (this->*way.quit)(); });
            EXPECT_EQ(runLoop(), 0);
            EXPECT_FALSE(snippets.saveQuestion());
            EXPECT_EQ(storedKeyword(address.id), ";адрес");
            EXPECT_EQ(waitersStarted(), way.relaunches ? 1u : 0u);
        }
    }
}
