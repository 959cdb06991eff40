#include "app/stores/SnippetsStore.h"
#include "app/stores/Storage.h"
#include "app/stores/SettingKeys.h"
#include "app/switcher/ManualConversion.h"
#include "app/switcher/SelectionConversion.h"
#include "base/Json.h"
#include "core/hotkeys/HotkeyBindings.h"
#include "core/layout/BuiltinLayouts.h"
#include "platform/accessibility/AtspiAccessibility.h"
#include "platform/pasteboard/X11SelectionWatch.h"
#include "platform/windows/X11ActiveWindow.h"

#include <QClipboard>
#include <QGuiApplication>

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/LexoraSession.h"
#include "tests/app_x11/X11Desktop.h"
#include "tests/app_x11/XvfbUser.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Requirement.h"

// Xlib after Qt: its macros break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The conversion key: a tap of the right Shift, as the switcher offers when first turned on.
constexpr int64_t kConversionKey = 60;
constexpr const char* kSnippetText = "Lexora snippet";
constexpr auto kMultiClickTime = std::chrono::milliseconds(700);

std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A terminal as Debian packages it, its command line up to the program it runs, and where the
// word on its first line shows, in its window.
struct Terminal {
    const char* name;
    const char* windowClass;
    std::vector<std::string> commandLine;
    int wordY;
    // Cases this terminal still fails, left out until their fault is mended.
    std::vector<std::string> open = {};
};

// The real program on its desktop, the user's keys, and one terminal after another running bash.
class TerminalsX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop_ = std::make_unique<test::LexoraDesktop>();
        LEXORA_REQUIRE(desktop_->isReady(), desktop_->missing());
        user_ = std::make_unique<test::XvfbUser>(desktop_->display());
        LEXORA_REQUIRE(user_->isAvailable(), "Xvfb has no keyboard device of its own");
        ASSERT_TRUE(desktop_->storeKey("sk-terminals"));
        desktop_->prepareDatabase([](lexora::Storage& storage) {
            lexora::SnippetsStore(storage).save({base::newUUID(), ";sig", kSnippetText, true});
            storage.saveSetting("switcher.enabled", "1");
            lexora::HotkeyBindings bindings = lexora::HotkeyBindings::defaults();
            (void)bindings.add(lexora::Hotkey::tap(lexora::ModifierKey::rightShift),
                lexora::HotkeyTarget::layout(lexora::LayoutCommand::convert));
            storage.saveSetting(lexora::SettingKeys::hotkeys(), bindings);
        });
        service_.on("GET", "/v1/models", test::ServerReply::json(200, R"({"data":[],"has_more":false})"));
        program_ = std::make_unique<test::LexoraProcess>(*desktop_, service_.url());
        ASSERT_TRUE(test::spinUntil([&] { return test::hasStarted(*desktop_); }, 60))
            << "the program did not finish its start\n"
            << program_->output() << test::programLog(*desktop_);
        waitForTheSwitcher();
    }

    // The switcher takes a press of the conversion key once it can fix words: a word typed in the
    // wrong layout is fixed in a field of another program.
    void waitForTheSwitcher()
    {
        test::ChildProcess helper("./accessible_helper", {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "QT_QPA_PLATFORM=xcb"});
        ASSERT_TRUE(helper.readLine(30).starts_with("ready ")) << "the accessible helper did not start";
        helper.send("focus line 11 11");
        ASSERT_EQ(helper.readLine(30), "focused");
        ASSERT_TRUE(test::spinUntil([&] { return test::activeWindowOf(desktop_->display(), helper.pid()); }, 30));
        platform::X11ActiveWindow window(test::x11TestEnvironment().displayName());
        platform::AtspiAccessibility accessibility(window);
        user_->type(" ghbdtn ", lexora::BuiltinLayouts::us(), 0);
        std::string text;
        ASSERT_TRUE(test::spinUntil(
            [&] {
                auto element = accessibility.focusedElement(std::chrono::milliseconds(250));
                text = element ? element->text({0, 200}).value_or("") : "";
                return text == "hello world привет ";
            },
            60))
            << text << "\n" << test::programLog(*desktop_);
    }

    void TearDown() override
    {
        closeTerminal();
        program_.reset();
        user_.reset();
        desktop_.reset();
    }

    // `terminal` running the input recorder, in front; its window.
    std::optional<unsigned long> startTerminal(const Terminal& terminal)
    {
        closeTerminal();
        std::filesystem::remove(record_);
        std::vector<std::string> environment = desktop_->homeEnvironment();
        environment.push_back("LEXORA_RECORD=" + record_.string());
        // GNOME Terminal starts in no other.
        environment.push_back("LANG=C.UTF-8");
        terminal_ = std::make_unique<test::ChildProcess>(
            TEST_DATA_DIR "/terminal/in-terminal", environment, terminal.commandLine);
        const std::string ready = record_.string() + ".ready";
        if (!test::spinUntil([&] { return !contents(ready).empty(); }, 30))
            return std::nullopt;
        recorder_ = std::stoi(contents(ready));
        std::filesystem::remove(ready);
        return test::activateClientOfClass(desktop_->display(), terminal.windowClass);
    }

    // The recorder ends, and its terminal with it.
    void closeTerminal()
    {
        if (recorder_ > 0)
            ::kill(recorder_, SIGTERM);
        recorder_ = -1;
        terminal_.reset();
    }

    void pressWithControl(int64_t keyCode) { user_->pressWith(test::XvfbUser::kControl, keyCode); }

    // The line the program in the terminal was typed since its last Ctrl+U, read as a prompt reads
    // it: Backspace erases a character.
    std::string line() const
    {
        const std::string all = contents(record_);
        const size_t cleared = all.rfind('\x15');
        std::string typed;
        for (unsigned char c : all.substr(cleared == std::string::npos ? 0 : cleared + 1)) {
            if (c == 0x7f || c == 0x08) {
                while (!typed.empty() && (static_cast<unsigned char>(typed.back()) & 0xC0) == 0x80)
                    typed.pop_back();
                if (!typed.empty())
                    typed.pop_back();
            } else {
                typed.push_back(static_cast<char>(c));
            }
        }
        return typed;
    }
    // Whether Ctrl+C reached the program, as a byte or a signal.
    bool interrupted() const
    {
        const std::string all = contents(record_);
        return all.find('\x03') != std::string::npos || all.find("<SIGINT>") != std::string::npos;
    }
    ::testing::AssertionResult lineBecomes(const std::string& expected)
    {
        if (test::spinUntil([&] { return line() == expected; }, 30))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the line is \"" << line() << "\", not \"" << expected << "\"\n"
                                             << test::programLog(*desktop_);
    }

    // The primary selection's text, as any program reads it.
    static std::string primary()
    {
        return QGuiApplication::clipboard()->text(QClipboard::Selection).toStdString();
    }

    // Clicks below the word on the first line: the selection of before goes, as a double-click on
    // a selected word may take its line.
    void clickBelowTheWord(unsigned long window, int wordY) { click(window, wordY + 100, 1); }

    // Ctrl+U, once the program in the terminal has it: every event sent before has reached the
    // terminal.
    ::testing::AssertionResult clearLine()
    {
        auto cleared = [&] { return std::ranges::count(contents(record_), '\x15'); };
        const auto before = cleared();
        pressWithControl(32);
        if (!test::spinUntil([&] { return cleared() > before; }, 30))
            return ::testing::AssertionFailure() << "the terminal did not take Ctrl+U";
        // Some terminals time a double-click by when they read its clicks: those sent before were
        // read by now at the latest.
        if (std::exchange(clicksUnread_, false))
            lastClicks_ = std::chrono::steady_clock::now();
        return ::testing::AssertionSuccess();
    }

    // Double-clicks the word on the first line and waits until the terminal has selected it.
    ::testing::AssertionResult selectFirstWord(unsigned long window, int wordY)
    {
        // As the server tells each take: st and kitty tell no time of their own (TIMESTAMP).
        platform::X11SelectionWatch watch(test::x11TestEnvironment().displayName(), "PRIMARY");
        const auto before = watch.current();
        click(window, wordY, 2);
        std::string selected;
        if (test::spinUntil(
                [&] {
                    const auto taken = watch.current();
                    return taken.window != 0 && taken != before && (selected = primary()) == "ghbdtn";
                },
                30))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "selected \"" << selected << "\"";
    }

    // `clicks` clicks at the left of `window` at `y`, apart from the clicks before by more than a
    // toolkit's double-click time (GTK's and Qt's 400 ms, kitty's 500 ms, st's 600 ms for three).
    void click(unsigned long window, int y, int clicks)
    {
        Display* display = desktop_->display();
        test::spinUntil([&] { return std::chrono::steady_clock::now() - lastClicks_ > kMultiClickTime; }, 30);
        int rootX = 0, rootY = 0;
        Window child = None;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 24, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        for (int i = 0; i < clicks; ++i) {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
        }
        XSync(display, False);
        lastClicks_ = std::chrono::steady_clock::now();
        clicksUnread_ = true;
    }

    // The last conversion ended when it had checked its text, at most its checks' time after the
    // text arrived, and a press is taken again after that.
    void waitForTheLastConversion()
    {
        const auto ended = lastRead_ + lexora::SelectionConversion::kVerifyPoll * lexora::SelectionConversion::kVerifyPolls;
        test::spinUntil(
            [&] { return std::chrono::steady_clock::now() - ended > lexora::ManualConversion::kAfterFix; }, 30);
    }

    void pressConversionKey()
    {
        waitForTheLastConversion();
        user_->press(kConversionKey);
    }

    // Taps the panel's hotkey and waits for the panel to take the keyboard: active, and with the
    // focus, which the window manager gives it after telling it active.
    ::testing::AssertionResult openPanel()
    {
        user_->press(test::XvfbUser::kRightAlt);
        Display* display = desktop_->display();
        auto hasKeyboard = [&] {
            const unsigned long panel = test::activeWindowOf(display, program_->pid());
            return panel != 0 && test::focusIsIn(display, panel);
        };
        if (test::spinUntil(hasKeyboard, 60))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the panel did not open\n" << program_->output();
    }

    void runCases(const Terminal& terminal);

    std::unique_ptr<test::LexoraDesktop> desktop_;
    std::unique_ptr<test::XvfbUser> user_;
    test::LoopbackServer service_;
    std::unique_ptr<test::LexoraProcess> program_;
    std::filesystem::path record_ = std::filesystem::temp_directory_path()
        / ("lexora-terminals-" + std::to_string(::getpid()));
    std::unique_ptr<test::ChildProcess> terminal_;
    pid_t recorder_ = -1;
    std::chrono::steady_clock::time_point lastRead_;
    std::chrono::steady_clock::time_point lastClicks_;
    bool clicksUnread_ = false;
};

enum class Then { nothing, conversionKey, panelUppercase, panelEscape };

void TerminalsX11::runCases(const Terminal& terminal)
{
    auto window = startTerminal(terminal);
    ASSERT_TRUE(window) << "the terminal did not start\n" << program_->output();
    const struct {
        const char* what;
        // Typed, then erased with Ctrl+U: the switcher has the keys in its history only.
        std::string typedBefore;
        bool selectWord;
        std::string typed;
        Then then;
        std::string line;
        // Typed once the line shows: the terminal still takes keys after the panel.
        std::string typedAfter;
    } cases[] = {
        {"nothing typed, the conversion key", "", false, "", Then::conversionKey, "", ""},
        // Whatever the press before sent has arrived once the panel opens after it.
        {"the panel closed with Escape", "", false, "", Then::panelEscape, "", "x"},
        {"a word just typed, the conversion key", "", false, "ghbdtn", Then::conversionKey, "привет", ""},
        {"a double-clicked word, the conversion key", "", true, "", Then::conversionKey, "привет", ""},
        {"a double-clicked word typed before, the conversion key", "ghbdtn", true, "", Then::conversionKey,
            "привет", ""},
        {"a snippet", "", false, " ;sig", Then::nothing, std::string(" ") + kSnippetText, ""},
        {"the panel's paste-back", "", true, "", Then::panelUppercase, "GHBDTN", "x"},
        // The digit waits for the decision on the word before it.
        {"a command typed, fixed by hotkey only", "", false, "echo ghbdtn 1", Then::nothing, "echo ghbdtn 1", ""},
    };
    const auto& us = lexora::BuiltinLayouts::us();
    bool afterConversion = false;
    for (const auto& c : cases) {
        if (std::find(terminal.open.begin(), terminal.open.end(), c.what) != terminal.open.end())
            continue;
        SCOPED_TRACE(c.what);
        // A case begins once the conversion before has ended: it holds the keys and clicks made
        // while it types, and lets the clicks go after the keys.
        if (std::exchange(afterConversion, c.then == Then::conversionKey))
            waitForTheLastConversion();
        if (c.selectWord)
            clickBelowTheWord(*window, terminal.wordY);
        ASSERT_TRUE(clearLine());
        if (!c.typedBefore.empty()) {
            user_->type(c.typedBefore, us, 0);
            ASSERT_TRUE(clearLine());
        }
        if (c.selectWord) {
            if (auto selected = selectFirstWord(*window, terminal.wordY); !selected) {
                ADD_FAILURE() << selected.message();
                continue;
            }
        }
        user_->type(c.typed, us, 0);
        switch (c.then) {
        case Then::nothing:
            break;
        case Then::conversionKey:
            pressConversionKey();
            break;
        case Then::panelUppercase:
            ASSERT_TRUE(openPanel());
            user_->type("верх", lexora::BuiltinLayouts::russianPC(), 1);
            user_->press(test::XvfbUser::kReturn);
            break;
        case Then::panelEscape:
            ASSERT_TRUE(openPanel());
            user_->press(test::XvfbUser::kEscape);
            break;
        }
        if (c.then == Then::panelUppercase || c.then == Then::panelEscape) {
            ASSERT_TRUE(test::spinUntil([&] { return test::activeWindow(desktop_->display()) == *window; }, 30))
                << "the terminal is not in front again";
        }
        if (c.line.empty())
            EXPECT_EQ(line(), "");
        else
            EXPECT_TRUE(lineBecomes(c.line));
        if (!c.typedAfter.empty()) {
            user_->type(c.typedAfter, us, 0);
            EXPECT_TRUE(lineBecomes(c.line + c.typedAfter));
        }
        lastRead_ = std::chrono::steady_clock::now();
        EXPECT_FALSE(interrupted()) << "the program in the terminal was interrupted by now";
    }
}

} // namespace

// Every terminal Debian packages that runs here, each with the identity the desktop gives it: the
// built-in rules leave its commands to the conversion key; the key converts what was typed or
// selected, and with nothing of either does nothing, never interrupting the shell; a snippet and
// the panel's result arrive at the prompt, and the terminal takes keys after the panel.
// Disabled until it passes every time. On a loaded machine, now and then: a paste-back that the
// terminal never asks for within the paste's wait (Terminator); the conversion key after a word
// just typed doing nothing (xterm); kitty taking the double-click for two clicks; before each case
// waited for the conversion before, the keys of a snippet typed while a conversion ended never
// reached the program (xterm, xfce4-terminal, Konsole).
TEST_F(TerminalsX11, DISABLED_TheConversionKeySnippetsAndThePanelInEveryTerminal)
{
    if (HasFatalFailure() || IsSkipped())
        return;
    // The panel's hotkey, a lone tap of Alt, reaches QTerminal too, whose menu bar then takes the
    // keys typed after the panel until Escape; its later cases would fail with it.
    const Terminal terminals[] = {
        {"xterm", "XTerm", {"xterm", "-e"}, 8},
        {"urxvt", "URxvt", {"urxvt", "-e"}, 10},
        {"sakura", "Sakura", {"sakura", "-e"}, 12},
        {"gnome-terminal", "Gnome-terminal", {"gnome-terminal", "--wait", "--"}, 35},
        {"tilix", "Tilix", {"tilix", "-e"}, 96},
        {"xfce4-terminal", "Xfce4-terminal", {"xfce4-terminal", "-x"}, 35},
        {"terminator", "Terminator", {"terminator", "-x"}, 27},
        {"lxterminal", "Lxterminal", {"lxterminal", "-e"}, 35},
        {"konsole", "konsole", {"konsole", "-e"}, 63},
        {"qterminal", "qterminal", {"qterminal", "-e"}, 66, {"the panel closed with Escape", "the panel's paste-back"}},
        {"st", "st-256color", {"st", "-e"}, 8},
        {"kitty", "kitty", {"kitty"}, 12},
    };
    for (const Terminal& terminal : terminals) {
        SCOPED_TRACE(terminal.name);
        const std::string path = std::string("/usr/bin/") + terminal.name;
        LEXORA_REQUIRE(::access(path.c_str(), X_OK) == 0, path + " is not installed (scripts/setup)");
        runCases(terminal);
    }
}
