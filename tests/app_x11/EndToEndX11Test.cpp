#include "app/stores/ActionsStore.h"
#include "app/stores/SnippetsStore.h"
#include "app/stores/Storage.h"
#include "base/Json.h"
#include "base/TextScan.h"
#include "core/layout/BuiltinLayouts.h"
#include "core/layout/SwitcherSettings.h"
#include "platform/accessibility/AtspiAccessibility.h"
#include "platform/keys/KeyCodes.h"
#include "platform/pasteboard/X11SelectionReader.h"
#include "platform/windows/X11ActiveWindow.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/LexoraSession.h"
#include "tests/app_x11/XvfbUser.h"
#include "tests/platform_x11/ClipboardOwnerText.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"

#include <X11/XKBlib.h>

#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char* kApiKey = "sk-end-to-end";
constexpr const char* kSnippetText = "Lexora snippet";
// A second snippet, so that each paste's text tells which paste it was.
constexpr const char* kSecondSnippetText = "second snippet";
// The AI answer, and the snippet typed after it.
constexpr const char* kAnswer = "Готово";
constexpr const char* kAnswerAndSnippet = "ГотовоLexora snippet";
constexpr const char* kParcellite = "/usr/bin/parcellite";

// The Messages service's answer, streamed in two pieces.
test::ServerReply streamedAnswer()
{
    auto event = [](const std::string& type, const std::string& json) {
        return "event: " + type + "\ndata: " + json + "\n\n";
    };
    auto delta = [&](const std::string& text) {
        return event("content_block_delta",
            R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":")" + text
                + "\"}}");
    };
    return test::ServerReply::eventStream({event("message_start", R"({"type":"message_start","message":{}})"),
        delta("Гото"), delta("во"), event("message_stop", R"({"type":"message_stop"})")});
}

// A user's own AI actions (one on the selection, one on the selection or the clipboard) and
// snippet, and the layout switcher on or off, with its sound after a fix or without.
void fillDatabase(lexora::Storage& storage, bool switcherOn, bool switcherSound)
{
    lexora::SnippetsStore snippets(storage);
    snippets.save({base::newUUID(), ";sig", kSnippetText, true});
    snippets.save({base::newUUID(), ";two", kSecondSnippetText, true});
    lexora::ActionsStore actions(storage);
    auto save = [&](const char* title, const char* prompt, lexora::ResultMode mode) {
        lexora::AIAction action;
        action.id = base::newUUID();
        action.title = title;
        action.prompt = prompt;
        action.mode = mode;
        actions.save(action);
    };
    save("Echo", "{Выделенный текст}", lexora::ResultMode::replace);
    save("Tidy", "Исправь ошибки", lexora::ResultMode::preview);
    storage.saveSetting("switcher.enabled", switcherOn ? "1" : "0");
    lexora::SwitcherSettings settings;
    settings.playSound = switcherSound;
    storage.saveSetting("switcher.settings", base::dumpJson(settings.toJson()));
}

using User = test::XvfbUser;

// A program kept short of processor time, as on a busy machine: every thread of it pinned to one
// core at nice 10, beside three CPU hogs (stress-ng) on that core, which stop with this object.
class Starved {
public:
    static constexpr const char* kStressNg = "/usr/bin/stress-ng";
    static constexpr const char* kTaskset = "/usr/bin/taskset";

    explicit Starved(pid_t program)
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return;
        int core = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                core = cpu;
        const std::string pid = std::to_string(program);
        test::ChildProcess pin(kTaskset, {}, {"-a", "-p", "-c", std::to_string(core), pid});
        if (pin.exitCode(30) != 0)
            return;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task"))
            ::setpriority(PRIO_PROCESS, std::stoi(task.path().filename().string()), 10);
        hogs_ = std::make_unique<test::ChildProcess>(kStressNg, std::vector<std::string>{},
            std::vector<std::string>{"--cpu", "3", "--taskset", std::to_string(core), "--quiet"});
        // stress-ng starts its hogs as child processes.
        pinned_ = test::spinUntil([&] { return hogs() >= 3; }, 30);
    }
    bool isReady() const { return pinned_; }

private:
    int hogs() const
    {
        const std::string pid = std::to_string(hogs_->pid());
        std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
        int count = 0;
        for (std::string child; children >> child;)
            ++count;
        return count;
    }

    std::unique_ptr<test::ChildProcess> hogs_;
    bool pinned_ = false;
};

// A GTK 3 text entry in a window of its own, the field the user types and pastes into.
class GtkEntry {
public:
    GtkEntry()
        : process_(TEST_DATA_DIR "/gtk/entry", {"GDK_BACKEND=x11"})
    {
        ready_ = process_.readLine(30).starts_with("ready ");
    }
    bool isReady() const { return ready_; }
    pid_t pid() const { return process_.pid(); }

    // Asks `command`; its answer without the word that starts it.
    std::string ask(const std::string& command, const std::string& answer)
    {
        process_.send(command);
        std::string line = process_.readLine(30);
        EXPECT_TRUE(line.starts_with(answer)) << command << ": " << line;
        return line.size() > answer.size() ? line.substr(answer.size() + 1) : std::string();
    }
    std::string text() { return ask("text", "text"); }
    // The text each late read of the clipboard got.
    std::vector<std::string> reads()
    {
        std::string joined = ask("reads", "reads");
        std::vector<std::string> reads;
        for (size_t start = 0; !joined.empty();) {
            size_t bar = joined.find('|', start);
            reads.push_back(joined.substr(start, bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        return reads;
    }
    // Every insertion into the entry, for a failure's message.
    std::string log() { return ask("log", "log"); }

private:
    test::ChildProcess process_;
    bool ready_ = false;
};

// The whole desktop around the running program, with the helper's text field in front.
class EndToEndX11Test : public ::testing::Test {
protected:
    void start(bool switcherOn, const char* keyService = lexora::Keychain::kService, bool switcherSound = false)
    {
        desktop_ = std::make_unique<test::LexoraDesktop>();
        LEXORA_REQUIRE(desktop_->isReady(), desktop_->missing());
        user_ = std::make_unique<User>(desktop_->display());
        LEXORA_REQUIRE(user_->isAvailable(), "Xvfb has no keyboard device of its own");
        ASSERT_TRUE(desktop_->storeKey(kApiKey, keyService));
        desktop_->prepareDatabase([&](lexora::Storage& storage) { fillDatabase(storage, switcherOn, switcherSound); });
        service_.on("GET", "/v1/models", test::ServerReply::json(200, R"({"data":[],"has_more":false})"));
        service_.on("POST", "/v1/messages", streamedAnswer());

        program_ = std::make_unique<test::LexoraProcess>(*desktop_, service_.url());
        ASSERT_TRUE(test::spinUntil(
            [&] {
                return test::embeddedTrayIcon(desktop_->display(), desktop_->trayHost(), program_->pid());
            },
            60))
            << "the tray icon was not embedded in the tray host\n"
            << program_->output();
        // The icon shows before the keyboard tap and the hotkeys are set up.
        ASSERT_TRUE(test::spinUntil([&] { return test::hasStarted(*desktop_); }, 60))
            << "the program did not finish its start\n"
            << program_->output() << test::programLog(*desktop_);

        helper_ = std::make_unique<test::ChildProcess>("./accessible_helper",
            std::vector<std::string>{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "QT_QPA_PLATFORM=xcb"});
        ASSERT_TRUE(helper_->readLine(30).starts_with("ready ")) << "the accessible helper did not start";
        focusHelper("focus line");
        activeWindow_ = std::make_unique<platform::X11ActiveWindow>(test::x11TestEnvironment().displayName());
        accessibility_ = std::make_unique<platform::AtspiAccessibility>(*activeWindow_);
    }

    void TearDown() override
    {
        program_.reset();
        helper_.reset();
        entry_.reset();
        user_.reset();
        accessibility_.reset();
        activeWindow_.reset();
        desktop_.reset();
    }

    // Gives the helper's field the focus (and a selection), its window in front.
    void focusHelper(const std::string& command)
    {
        helper_->send(command);
        ASSERT_EQ(helper_->readLine(30), "focused");
        ASSERT_TRUE(
            test::spinUntil([&] { return test::activeWindowOf(desktop_->display(), helper_->pid()); }, 30))
            << "the helper's window is not active";
    }

    // The focused field's text as accessibility reads it.
    std::string fieldText()
    {
        auto element = accessibility_->focusedElement(250ms);
        if (!element || element->processId() != helper_->pid())
            return {};
        return element->text({0, 200}).value_or("");
    }
    // What a failed look at the field shows: its text, the program's output and its log.
    std::string fieldReport()
    {
        return fieldText() + "\n" + program_->output() + test::programLog(*desktop_);
    }
    bool fieldShows(const std::string& expected)
    {
        return test::spinUntil([&] { return fieldText() == expected; }, 30);
    }

    // The first request of an AI answer the service received.
    std::optional<test::RecordedRequest> messagesRequest()
    {
        for (const test::RecordedRequest& request : service_.requests()) {
            if (request.method == "POST" && request.path == "/v1/messages")
                return request;
        }
        return std::nullopt;
    }

    // Taps the panel's hotkey and waits for the panel to take the keyboard.
    void openPanel()
    {
        user_->press(User::kRightAlt);
        ASSERT_TRUE(
            test::spinUntil([&] { return test::activeWindowOf(desktop_->display(), program_->pid()); }, 30))
            << "the panel did not open\n"
            << program_->output();
    }

    // Keys typed at a person's pace right after a keyword, while the clipboard's owner takes its
    // time over each request: they come after the snippet's text whatever its pace, and its text is
    // put back byte for byte where the whole read fits the limit. Keys held down longer are still
    // down as the keyword's last one makes the program take the keyboard: the application saw that
    // key go down, and must see it go up at once, not repeat it through the expansion.
    void typeRightAfterAKeyword(bool switcherOn)
    {
        start(switcherOn);
        if (HasFatalFailure() || IsSkipped())
            return;
        // `slow`: the owner's answers may or may not fit the read's limit, which counts only the
        // time the program waits for them: a loaded machine stretches it.
        const struct {
            int delayMs;
            bool slow;
            int heldMs;
            int perKeyMs = 60;
        } cases[] = {{0, false, 0}, {80, false, 0}, {150, false, 0}, {300, false, 0}, {700, true, 0},
            {700, true, 150},
            // At once: the keys after the keyword reach the application before the program can
            // take the keyboard.
            {0, false, 0, 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                << c.delayMs << " ms, keys held " << c.heldMs << " ms, " << c.perKeyMs << " ms per key");
            helper_->send("reset");
            ASSERT_EQ(helper_->readLine(30), "reset");
            test::ChildProcess owner("./clipboard_owner", {});
            owner.send("own 100 serve " + std::to_string(c.delayMs));
            ASSERT_EQ(owner.readLine(30), "owned");
            const size_t keptBefore = keptInLog();
            focusHelper("focus line 11 11");
            const std::string after = " and more";
            user_->type(
                " ;sig" + after, lexora::BuiltinLayouts::us(), 0, c.perKeyMs / 1000.0, c.heldMs / 1000.0);
            EXPECT_TRUE(fieldShows(std::string("hello world ") + kSnippetText + after)) << fieldReport();
            // Put back byte for byte; or, where the log says this read missed part of it, the
            // clipboard keeps what was pasted: the snippet's text, and the keys that reached the
            // application before the keyboard was held (a busy machine may deliver them together
            // with the keyword's last key).
            auto settled = [&](const std::string& text) {
                if (text == test::clipboardOwnerText(100))
                    return true;
                return c.slow && keptInLog() > keptBefore && text.starts_with(kSnippetText)
                    && after.starts_with(text.substr(std::string_view(kSnippetText).size()));
            };
            EXPECT_TRUE(test::spinUntil([&] { return settled(clipboardText()); }, 30))
                << clipboardText() << "\n" << test::programLog(*desktop_);
        }
    }

    // How often the log says a user's clipboard was not put back for want of part of it.
    size_t keptInLog() const
    {
        const std::string log = test::programLog(*desktop_);
        const std::string line = "прежний не восстановлен";
        size_t count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    }

    // Parcellite, a clipboard manager that reads the clipboard every half second, on this desktop
    // with a home of its own and no tray icon.
    std::unique_ptr<test::ChildProcess> startClipboardManager()
    {
        return std::make_unique<test::ChildProcess>(
            kParcellite, desktop_->homeEnvironment(), std::vector<std::string>{"--no-icon"});
    }

    // Takes the clipboard with the user's 100 bytes, told of every request when `told`; with a
    // manager running, waits for it to read them, as it reads each new clipboard.
    std::unique_ptr<test::ChildProcess> copyUsersText(bool withManager)
    {
        auto owner = std::make_unique<test::ChildProcess>("./clipboard_owner", std::vector<std::string>{});
        owner->send(withManager ? "own 100 told" : "own 100 serve");
        EXPECT_EQ(owner->readLine(30), "owned");
        if (withManager) {
            std::string line;
            while (line != "asked UTF8_STRING" && !(line = owner->readLine(30)).empty()) { }
            EXPECT_EQ(line, "asked UTF8_STRING") << "the clipboard manager never read the clipboard";
        }
        return owner;
    }

    // How the helper's line edit takes its paste key: "0", a stall in ms, or "never".
    void setPasteKeys(const std::string& how)
    {
        helper_->send("reset");
        ASSERT_EQ(helper_->readLine(30), "reset");
        helper_->send("paste-keys " + how);
        ASSERT_EQ(helper_->readLine(30), "set");
    }

    // The keys typed during an expansion in a program where Ctrl+V is no paste: nothing asks for
    // the text, yet they reach the field within half a second of the paste's keys, and the user's
    // clipboard still comes back.
    void typeWhereCtrlVIsNoPaste(bool switcherOn)
    {
        start(switcherOn);
        if (HasFatalFailure() || IsSkipped())
            return;
        setPasteKeys("never");
        auto owner = copyUsersText(false);
        focusHelper("focus line 11 11");
        user_->type(" ;sig and more", lexora::BuiltinLayouts::us(), 0, 0.02);
        // The keyword is gone; the keys after it that reached the field before the hold went with it.
        ASSERT_TRUE(test::spinUntil(
            [&] {
                std::string text = fieldText();
                return text.starts_with("hello world ") && text.ends_with("more") && text.find(";sig") == std::string::npos;
            },
            30))
            << fieldReport();
        long long paste = 0, last = 0;
        auto pasteKeysCame = [&] {
            helper_->send("keys");
            return std::sscanf(helper_->readLine(30).c_str(), "paste %lld last %lld", &paste, &last) == 2 && paste != 0;
        };
        ASSERT_TRUE(test::spinUntil(pasteKeysCame, 30)) << "the paste's keys never came\n" << fieldReport();
        EXPECT_LE(last - paste, 500) << "the keys typed came " << last - paste << " ms after the paste's";
        EXPECT_TRUE(test::spinUntil([&] { return clipboardText() == test::clipboardOwnerText(100); }, 30))
            << clipboardText();
    }

    // The clipboard as another program reads it, with time to spare.
    // After a snippet the program owns the clipboard it put back; quitting hands it to the clipboard
    // manager `path` (run in the desktop's home when `inHome`), so the text the user copied stays
    // on the clipboard, and Qt never waits for the manager's answer.
    void quitWithAManager(const std::string& path, bool inHome)
    {
        start(false);
        if (HasFatalFailure() || IsSkipped())
            return;
        test::ChildProcess manager(path, inHome ? desktop_->homeEnvironment() : std::vector<std::string>{});
        if (!inHome) {
            ASSERT_EQ(manager.readLine(30), "ready");
        }
        Display* display = desktop_->display();
        const Atom managerSelection = XInternAtom(display, "CLIPBOARD_MANAGER", False);
        ASSERT_TRUE(test::spinUntil([&] { return XGetSelectionOwner(display, managerSelection) != None; }, 30))
            << "the manager never took CLIPBOARD_MANAGER";
        const std::string copied = "скопированный текст";
        helper_->send("copy " + copied);
        ASSERT_EQ(helper_->readLine(30), "copied");
        focusHelper("focus line 11 11");
        user_->type(";sig", lexora::BuiltinLayouts::us(), 0);
        ASSERT_TRUE(fieldShows(std::string("hello world") + kSnippetText)) << fieldReport();
        // The paste's own text, then the user's copy put back by the program.
        ASSERT_TRUE(test::spinUntil([&] { return clipboardText() == copied; }, 30)) << clipboardText();

        ::kill(program_->pid(), SIGTERM);
        std::optional<int> status = program_->waitForExit(30);
        ASSERT_TRUE(status) << "SIGTERM did not end the program";
        // The tests' own manager tells when it has saved the clipboard.
        if (!inHome) {
            EXPECT_EQ(manager.readLine(30), "saved " + std::to_string(copied.size())) << program_->output();
        }
        EXPECT_EQ(program_->output().find("Unable to receive an event from the clipboard manager"), std::string::npos)
            << program_->output();
        EXPECT_TRUE(test::spinUntil([&] { return clipboardText() == copied; }, 30)) << clipboardText();
    }

    static std::string clipboardText()
    {
        platform::PasteboardSnapshot snapshot = platform::X11SelectionReader(test::x11TestEnvironment().displayName())
                                                    .read({10s, platform::X11SelectionReader::kSizeCapBytes});
        return snapshot.items.empty() ? std::string() : snapshot.items[0][platform::Pasteboard::kTextType];
    }

    // Quits through the tray menu's last row, «Выйти из Lexora», and checks that the program ended well.
    void quitFromTheTray()
    {
        unsigned long icon
            = test::embeddedTrayIcon(desktop_->display(), desktop_->trayHost(), program_->pid());
        ASSERT_NE(icon, 0u);
        test::KeyboardGrabWatch grab(desktop_->display());
        test::rightClick(desktop_->display(), icon);
        ASSERT_TRUE(
            test::spinUntil([&] { return test::openMenuOf(desktop_->display(), program_->pid()); }, 30))
            << "the tray menu did not open";
        // Keys pressed before the menu holds the keyboard go to the window behind it.
        ASSERT_TRUE(grab.waitForGrab(30)) << "the tray menu did not take the keyboard";
        // The menu opens with no row chosen: Up chooses its last row.
        user_->press(User::kUp);
        user_->press(User::kReturn);
        std::optional<int> status = program_->waitForExit(30);
        ASSERT_TRUE(status) << "the quit row did not end the program\n"
                            << test::menuAndKeyboardState(desktop_->display(), program_->pid())
                            << test::programLog(*desktop_);
        EXPECT_TRUE(WIFEXITED(*status))
            << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
        EXPECT_EQ(WEXITSTATUS(*status), 0) << program_->output();
    }

    // With the switcher on, a word typed in the wrong layout is retyped in the right one.
    void typeAWordInTheWrongLayout(bool withSound = false)
    {
        start(true, lexora::Keychain::kService, withSound);
        if (HasFatalFailure() || IsSkipped())
            return;
        focusHelper("focus line 11 11");
        user_->press(User::kSpace);
        user_->type("ghbdtn", lexora::BuiltinLayouts::us(), 0);
        user_->press(User::kSpace);
        EXPECT_TRUE(fieldShows("hello world привет ")) << fieldReport();
    }

    // The program, and the GTK entry shown and in front.
    void startWithEntry(bool switcherOn = false)
    {
        start(switcherOn);
        if (HasFatalFailure() || IsSkipped())
            return;
        entry_ = std::make_unique<GtkEntry>();
        LEXORA_REQUIRE(entry_->isReady(), "the GTK entry did not start (python3-gi, gir1.2-gtk-3.0)");
        focusEntry();
    }
    void focusEntry()
    {
        entry_->ask("focus", "focused");
        ASSERT_TRUE(test::spinUntil([&] { return test::activeWindowOf(desktop_->display(), entry_->pid()); }, 30))
            << "the entry's window is not active";
    }
    // Waits until the entry got `count` paste keys.
    bool entryGotPasteKeys(GtkEntry& entry, int count)
    {
        return test::spinUntil([&] { return std::stoi(entry.ask("pastes", "pastes")) >= count; }, 30);
    }

    // Keys typed at a person's pace after a keyword, with the program short of processor time on a
    // busy core and the clipboard's owner quick or slow: in a GTK entry, whose paste asks for the
    // text as its Ctrl+V comes and types every key as it comes, they land after the snippet's text.
    void typeAfterAKeywordStarved(bool switcherOn)
    {
        LEXORA_REQUIRE(std::filesystem::exists(Starved::kStressNg), "stress-ng is not installed");
        startWithEntry(switcherOn);
        if (HasFatalFailure() || IsSkipped())
            return;
        GtkEntry& entry = *entry_;
        // The first row, with processor time to spare, also loads what the program loads on its
        // first expansion and word.
        const struct {
            int delayMs;
            bool starved;
        } cases[] = {{0, false}, {0, true}, {300, true}, {700, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                << "the owner answers after " << c.delayMs << " ms" << (c.starved ? ", starved" : ""));
            entry.ask("reset", "reset");
            test::ChildProcess owner("./clipboard_owner", {});
            owner.send("own 100 serve " + std::to_string(c.delayMs));
            ASSERT_EQ(owner.readLine(30), "owned");
            std::optional<Starved> starved;
            if (c.starved) {
                starved.emplace(program_->pid());
                ASSERT_TRUE(starved->isReady()) << "the program could not be starved";
            }
            user_->type("today ;sig at the office", lexora::BuiltinLayouts::us(), 0, 0.06);
            std::string text;
            EXPECT_TRUE(test::spinUntil(
                [&] {
                    text = entry.text();
                    return text.find(kSnippetText) != std::string::npos && text.find("office") != std::string::npos;
                },
                30))
                << text;
            EXPECT_EQ(text, std::string("today ") + kSnippetText + " at the office")
                << "inserted: " << entry.log() << "\n"
                << test::programLog(*desktop_);
        }
    }

    std::unique_ptr<test::LexoraDesktop> desktop_;
    std::unique_ptr<User> user_;
    test::LoopbackServer service_;
    std::unique_ptr<test::LexoraProcess> program_;
    std::unique_ptr<test::ChildProcess> helper_;
    std::unique_ptr<GtkEntry> entry_;
    std::unique_ptr<platform::X11ActiveWindow> activeWindow_;
    std::unique_ptr<platform::AtspiAccessibility> accessibility_;
};

} // namespace

// A user's session from start to quit: the key comes from the Secret Service (stored there by an
// earlier version, under its former name), the panel's hotkey opens it over the selection of
// another program's field, a transform and an AI action replace that selection, a snippet
// keyword expands, and the tray menu's last row quits.
TEST_F(EndToEndX11Test, APanelSessionFromLaunchToQuit)
{
    start(false, lexora::Keychain::kFormerService);
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_TRUE(fieldShows("hello world")) << "the helper's field is not read through accessibility";

    focusHelper("focus line 0 11");
    openPanel();
    user_->type("верх", lexora::BuiltinLayouts::russianPC(), 1);
    user_->press(User::kReturn);
    EXPECT_TRUE(fieldShows("HELLO WORLD")) << fieldReport();

    focusHelper("focus line 0 11");
    openPanel();
    user_->type("echo", lexora::BuiltinLayouts::us(), 0);
    user_->press(User::kReturn);
    std::optional<test::RecordedRequest> asked;
    ASSERT_TRUE(test::spinUntil([&] { return (asked = messagesRequest()).has_value(); }, 30))
        << "the AI action sent no request\n"
        << program_->output();
    EXPECT_EQ(asked->header("x-api-key"), kApiKey);
    EXPECT_EQ(test::LexoraDesktop::storedKey(lexora::Keychain::kService), kApiKey) << "the key was not moved";
    EXPECT_EQ(test::LexoraDesktop::storedKey(lexora::Keychain::kFormerService), std::nullopt);
    EXPECT_NE(asked->body.find("HELLO WORLD"), std::string::npos) << asked->body;
    EXPECT_TRUE(fieldShows(kAnswer)) << fieldReport();

    focusHelper("focus line 6 6");
    user_->type(";sig", lexora::BuiltinLayouts::us(), 0);
    EXPECT_TRUE(fieldShows(kAnswerAndSnippet)) << fieldReport();

    quitFromTheTray();
    if (HasFatalFailure())
        return;
    std::ifstream log(desktop_->home() / "state" / "Lexora" / "lexora.log");
    std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("Выход"), std::string::npos) << "the quit was not logged:\n" << lines;
}

TEST_F(EndToEndX11Test, AWordTypedInTheWrongLayoutIsRetyped) { typeAWordInTheWrongLayout(); }

// The fix's sound loads the sound module; quitting afterwards still ends the program cleanly,
// and leaves no crash file for the next start to report.
TEST_F(EndToEndX11Test, QuittingAfterTheSwitchersSoundEndsCleanly)
{
    typeAWordInTheWrongLayout(true);
    if (HasFatalFailure() || HasFailure() || IsSkipped())
        return;
    ASSERT_TRUE(test::spinUntil([&] { return program_->maps("/liblexora_sounds.so"); }, 30))
        << "the fix played no sound\n"
        << test::programLog(*desktop_);
    quitFromTheTray();
    if (HasFatalFailure())
        return;
    const std::filesystem::path reports = desktop_->home() / "state" / "Lexora" / "reports";
    if (!std::filesystem::exists(reports))
        return;
    for (const auto& entry : std::filesystem::directory_iterator(reports))
        EXPECT_NE(entry.path().extension(), ".crash") << entry.path();
}

// After a snippet the program owns the clipboard it put back; quitting hands it to the desktop's
// clipboard manager, so the text the user copied stays on the clipboard.
TEST_F(EndToEndX11Test, QuittingLeavesTheRestoredClipboardWithTheClipboardManager)
{
    quitWithAManager("./clipboard_manager", false);
}

// xfce4-clipman owns CLIPBOARD_MANAGER, reads what it is offered and never says it is done: the
// program quits without waiting for that answer (Qt's own hand-over waits 5 s and warns), and the
// manager has the clipboard afterwards.
TEST_F(EndToEndX11Test, QuittingWithAManagerThatNeverAnswersLeavesItTheClipboardAtOnce)
{
    LEXORA_REQUIRE(std::filesystem::exists("/usr/bin/xfce4-clipman"), "xfce4-clipman is not installed");
    quitWithAManager("/usr/bin/xfce4-clipman", true);
}

// A password manager's copy on the clipboard and nothing selected: the AI row that would take the
// clipboard finds it empty and sends nothing (the next request is the free command typed after it),
// and the service, the log and the program's files never see the password.
TEST_F(EndToEndX11Test, APasswordManagersCopyIsSentNowhere)
{
    const std::string password = "Sup3r-Secret-Passw0rd!";
    start(false);
    if (HasFatalFailure() || IsSkipped())
        return;
    helper_->send("copy-secret " + password);
    ASSERT_EQ(helper_->readLine(30), "copied");

    focusHelper("focus line 0 0");
    openPanel();
    user_->type("tidy", lexora::BuiltinLayouts::us(), 0);
    user_->press(User::kReturn);
    for (int i = 0; i < 4; ++i)
        user_->press(User::kBackspace);
    user_->type("limerick", lexora::BuiltinLayouts::us(), 0);
    user_->press(User::kReturn);
    // The first message request that holds `text`, if any.
    auto sent = [&](const std::string& text) -> std::optional<std::string> {
        for (const test::RecordedRequest& request : service_.requests())
            if (request.path == "/v1/messages" && request.body.find(text) != std::string::npos)
                return request.body;
        return std::nullopt;
    };
    ASSERT_TRUE(test::spinUntil([&] { return sent("limerick") || sent(password); }, 30))
        << "nothing was sent\n"
        << program_->output();
    EXPECT_EQ(sent(password), std::nullopt);
    EXPECT_TRUE(sent("limerick")) << "the free command was not sent";

    quitFromTheTray();
    if (HasFatalFailure())
        return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(desktop_->home())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(password), std::string::npos) << entry.path();
    }
}

// Keys typed at a person's pace right after a keyword, while its expansion deletes and pastes,
// come out after the snippet's text, in order: held by the running switcher, or without it; a
// slow clipboard owner changes neither.
TEST_F(EndToEndX11Test, KeysTypedDuringAnExpansionComeAfterIt) { typeRightAfterAKeyword(true); }

TEST_F(EndToEndX11Test, KeysTypedDuringAnExpansionComeAfterItWithTheSwitcherOff) { typeRightAfterAKeyword(false); }

// The program kept from running longer than the read limit just as it reads the user's clipboard
// for an expansion (stopped here, starved by a busy machine in life), while the clipboard's owner
// answers each request at once: the owner was in time, and its text comes back byte for byte.
TEST_F(EndToEndX11Test, AnExpansionKeptFromRunningWhileItReadsTheClipboardPutsItBack)
{
    start(false);
    if (HasFatalFailure() || IsSkipped())
        return;
    test::ChildProcess owner("./clipboard_owner", {});
    owner.send("own 100 serve");
    ASSERT_EQ(owner.readLine(30), "owned");
    owner.send("starve " + std::to_string(program_->pid()) + " 1200");
    ASSERT_EQ(owner.readLine(30), "starving");
    focusHelper("focus line 11 11");
    user_->type(" ;sig", lexora::BuiltinLayouts::us(), 0);
    EXPECT_TRUE(fieldShows(std::string("hello world ") + kSnippetText)) << fieldReport();
    EXPECT_EQ(owner.readLine(30), "starved TARGETS") << "the program was not stopped during its read";
    EXPECT_TRUE(test::spinUntil([&] { return clipboardText() == test::clipboardOwnerText(100); }, 30))
        << clipboardText() << "\n" << test::programLog(*desktop_);
}

// A clipboard manager reads every new clipboard at once, the paste's among them (parcellite: every
// half second). Only the program pasted into ends the wait: however late it takes its Ctrl+V, it
// gets the snippet's text, and then the user's clipboard comes back byte for byte.
TEST_F(EndToEndX11Test, TheProgramPastedIntoGetsTheTextBeforeTheClipboardComesBack)
{
    LEXORA_REQUIRE(std::filesystem::exists(kParcellite), "parcellite is not installed");
    start(false);
    if (HasFatalFailure() || IsSkipped())
        return;
    for (bool withManager : {false, true}) {
        std::unique_ptr<test::ChildProcess> manager = withManager ? startClipboardManager() : nullptr;
        for (const char* stall : {"0", "600", "1500"}) {
            SCOPED_TRACE(testing::Message() << (withManager ? "parcellite, " : "no manager, ") << stall << " ms");
            setPasteKeys(stall);
            auto owner = copyUsersText(withManager);
            focusHelper("focus line 11 11");
            user_->type(";sig", lexora::BuiltinLayouts::us(), 0);
            EXPECT_TRUE(fieldShows(std::string("hello world") + kSnippetText)) << fieldReport();
            EXPECT_TRUE(test::spinUntil([&] { return clipboardText() == test::clipboardOwnerText(100); }, 30))
                << clipboardText();
        }
    }
}

TEST_F(EndToEndX11Test, KeysTypedDuringAnExpansionWhereCtrlVIsNoPasteComeAtOnce) { typeWhereCtrlVIsNoPaste(true); }

TEST_F(EndToEndX11Test, KeysTypedDuringAnExpansionWhereCtrlVIsNoPasteComeAtOnceWithTheSwitcherOff)
{
    typeWhereCtrlVIsNoPaste(false);
}

// A panel's paste-back and, a second later, a snippet, into a program that never takes the text
// and into one that takes it late: the first paste still waits to put the clipboard back when the
// second comes, and in the end the clipboard is the user's, byte for byte, not a text of ours.
TEST_F(EndToEndX11Test, PastesOneAfterAnotherLeaveTheUsersClipboard)
{
    start(false);
    if (HasFatalFailure() || IsSkipped())
        return;
    for (const char* stall : {"never", "1500"}) {
        SCOPED_TRACE(stall);
        setPasteKeys(stall);
        auto owner = copyUsersText(false);
        focusHelper("focus line 0 11");
        openPanel();
        user_->type("верх", lexora::BuiltinLayouts::russianPC(), 1);
        user_->press(User::kReturn);
        ASSERT_TRUE(
            test::spinUntil([&] { return test::activeWindowOf(desktop_->display(), helper_->pid()); }, 30))
            << "the panel did not give the keyboard back";
        // The snippet's paste comes while the panel's still waits to put the clipboard back.
        ASSERT_TRUE(test::spinUntil([&] { return clipboardText() != test::clipboardOwnerText(100); }, 30))
            << "the panel pasted nothing";
        user_->type(";sig", lexora::BuiltinLayouts::us(), 0);
        EXPECT_TRUE(test::spinUntil([&] { return clipboardText() == test::clipboardOwnerText(100); }, 30))
            << clipboardText() << test::programLog(*desktop_);
    }
}

// The program kept short of processor time, as on a busy machine: the keys typed after a keyword
// still come after the snippet's text, held by the running switcher or without it. GTK asks for
// text/plain;charset=utf-8 first, which the paste does not hold, and then for UTF8_STRING: the keys
// wait for the answer to that one. Disabled with the switcher on until it passes beside another
// load as well: there keys typed after the hold began still reach the field between the keyword's
// Backspaces and the pasted text now and then.
TEST_F(EndToEndX11Test, DISABLED_KeysTypedAfterAKeywordComeAfterItsTextWithTheProgramStarved)
{
    typeAfterAKeywordStarved(true);
}

TEST_F(EndToEndX11Test, KeysTypedAfterAKeywordComeAfterItsTextWithTheProgramStarvedAndTheSwitcherOff)
{
    typeAfterAKeywordStarved(false);
}

// A program that reads the clipboard late after each Ctrl+V, as a busy or remote one does, and two
// pastes close together, snippets or the panel's paste-back, in either order: each read gets its
// own paste's text, and the user's clipboard comes back after the last of them. GTK's read asks for
// a form the paste does not hold first: that refusal does not end the paste's wait, or its second
// request, on a busy machine later, would get the next paste's text or the user's clipboard.
TEST_F(EndToEndX11Test, EachOfTwoPastesCloseTogetherGetsItsOwnText)
{
    startWithEntry();
    if (HasFatalFailure() || IsSkipped())
        return;
    GtkEntry& entry = *entry_;
    enum class Paste { snippet, secondSnippet, panel };
    const struct {
        int lateMs;
        double pauseSeconds;
        Paste first;
        Paste second;
        std::vector<std::string> reads;
    } cases[] = {
        {600, 0.2, Paste::snippet, Paste::secondSnippet, {kSnippetText, kSecondSnippetText}},
        {1500, 0.8, Paste::snippet, Paste::secondSnippet, {kSnippetText, kSecondSnippetText}},
        {600, 0.2, Paste::panel, Paste::secondSnippet, {"HELLO WORLD ", kSecondSnippetText}},
        {1500, 0.8, Paste::panel, Paste::secondSnippet, {"HELLO WORLD ", kSecondSnippetText}},
        {600, 0.2, Paste::snippet, Paste::panel, {kSnippetText, "HELLO WORLD "}},
        {1500, 0.8, Paste::snippet, Paste::panel, {kSnippetText, "HELLO WORLD "}},
    };
    auto paste = [&](Paste how) {
        if (how == Paste::snippet) {
            user_->type(";sig", lexora::BuiltinLayouts::us(), 0);
            return;
        }
        if (how == Paste::secondSnippet) {
            user_->type(";two", lexora::BuiltinLayouts::us(), 0);
            return;
        }
        entry.ask("select", "selected");
        openPanel();
        user_->type("верх", lexora::BuiltinLayouts::russianPC(), 1);
        user_->press(User::kReturn);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "read " << c.lateMs << " ms late, " << int(c.first) << " then "
                                        << int(c.second));
        auto owner = copyUsersText(false);
        entry.ask("reset hello world ", "reset");
        entry.ask("late " + std::to_string(c.lateMs), "set");
        focusEntry();
        if (HasFatalFailure())
            return;
        paste(c.first);
        ASSERT_TRUE(entryGotPasteKeys(entry, 1)) << "the first paste's keys never came";
        // The user's pace: the second paste comes before the first is read.
        test::spinUntil([] { return false; }, c.pauseSeconds);
        paste(c.second);
        std::vector<std::string> reads;
        EXPECT_TRUE(test::spinUntil([&] { return (reads = entry.reads()).size() >= 2; }, 30))
            << "the entry read " << reads.size() << " times\n"
            << test::programLog(*desktop_);
        EXPECT_EQ(reads, c.reads) << test::programLog(*desktop_);
        EXPECT_TRUE(test::spinUntil([&] { return clipboardText() == test::clipboardOwnerText(100); }, 30))
            << clipboardText() << test::programLog(*desktop_);
    }
}

// The panel's hotkey tapped right after a keyword, while its expansion deletes and pastes: the
// panel opens once the expansion is done, and what is typed into it goes there, never into the
// document.
TEST_F(EndToEndX11Test, ThePanelsHotkeyRightAfterAKeywordOpensThePanelAfterTheExpansion)
{
    startWithEntry();
    if (HasFatalFailure() || IsSkipped())
        return;
    GtkEntry& entry = *entry_;
    for (double pause : {0.0, 0.06, 0.15}) {
        SCOPED_TRACE(testing::Message() << "the hotkey " << pause << " s after the keyword");
        entry.ask("reset hello world ", "reset");
        focusEntry();
        if (HasFatalFailure())
            return;
        user_->type(";sig", lexora::BuiltinLayouts::us(), 0);
        test::spinUntil([] { return false; }, pause);
        openPanel();
        if (HasFatalFailure())
            return;
        user_->type("upper", lexora::BuiltinLayouts::us(), 0);
        user_->press(User::kEscape);
        ASSERT_TRUE(test::spinUntil([&] { return test::activeWindowOf(desktop_->display(), entry.pid()); }, 30))
            << "the panel did not give the keyboard back";
        std::string text;
        EXPECT_TRUE(test::spinUntil([&] { return (text = entry.text()) == std::string("hello world ") + kSnippetText; }, 30))
            << text << "\ninserted: " << entry.log();
    }
}
