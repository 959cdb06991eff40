/*
 * Runs the panel controller against a simulated desktop and follows it from a hotkey entry through
 * capture, showing and key handling to closing, refocusing and pasting. The fixture supplies the
 * surroundings as callbacks that read its fields when called, so a test steers the controller by
 * changing a field. Time passes only when a test advances the simulated loop, which makes the wait
 * before reopening and the delayed paste exact. Most tests call settle after opening, since the
 * keys they send need an active window and a focused field.
 */
#include "app/panel/PanelController.h"

#include "app/panel/ActionPanel.h"
#include "app/panel/PanelEngine.h"
#include "app/panel/SnapGuidesWindow.h"
#include "base/Json.h"
#include "platform/keys/KeyCodes.h"
#include "platform/windows/sim/SimWindowFocus.h"
#include "tests/app/panel/PanelTesting.h"
#include "tests/support/RecordingWindowOpener.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

using lexora::AIAction;
using lexora::CapturedContext;
using lexora::PanelController;
using lexora::PanelItem;
using lexora::PanelItemID;
using Screen = lexora::PanelEngine::Screen;
using Trigger = lexora::PanelController::Trigger;
using namespace std::chrono_literals;

namespace {

// The window that is active before the panel opens, and so the one that should get the keyboard
// and the paste afterwards. Tests use 99 for another window holding the keyboard.
constexpr platform::WindowFocus::WindowID kEditor = 7;

// The panel on the simulated desktop: captures finish when the test says (or at once), one
// 1440 x 900 screen, the editor window active.
class PanelControllerTest : public test::PanelTest {
protected:
    PanelControllerTest()
    {
        focus.active = kEditor;
        // The callbacks capture the fixture and not copies of its values, so changes a test makes
        // later, to granted, mouse or rest for instance, take effect at the next call.
        PanelController::Environment environment;
        environment.opener = &opener;
        environment.focus = &focus;
        // Notes the preferCopy flag of each capture, then either answers at once or keeps the
        // answer for the test to give, which leaves the controller in its capturing state.
        environment.capture = [this](bool preferCopy, auto done) {
            captures.push_back(preferCopy);
            if (slowCapture)
                pendingCapture = std::move(done);
            else
                done(context, rest);
        };
        environment.anchorOnly = [this] {
            ++anchorOnlyCaptures;
            // Works on a copy with the text and the editable flag removed, so the shared context
            // stays complete for later captures.
            CapturedContext anchor = context;
            anchor.text.clear();
            anchor.isEditable.reset();
            return anchor;
        };
        environment.accessibilityGranted = [this] { return granted; };
        environment.commandDown = [this] { return commandDown; };
        environment.screens = [] {
            // The second rectangle leaves out a strip of 25 at y = 0. Coordinates have y growing
            // upwards, which the expected frames below depend on.
            return std::vector<lexora::PanelScreen>{{{0, 0, 1440, 900}, {0, 25, 1440, 875}}};
        };
        environment.mouseLocation = [this] { return mouse; };
        environment.compositing = [] { return true; };
        environment.refreshBrowsers = [this] { ++browserRefreshes; };
        environment.appBecameIdle = [this] { ++idleNotices; };
        // The list of rows ignores the context and returns offered as it stands when asked, so a
        // test may add rows up to the moment it opens the panel.
        controller = std::make_unique<PanelController>(model, std::make_shared<test::BoldReader>(),
            std::move(environment), [this](const CapturedContext&, lexora::AppModel&) { return offered; });
        field = new QLineEdit;
        field->setObjectName("search");
        controller->setContent(field);
        context.text = "выделено";
        context.appName = "Редактор";
        context.isEditable = true;
        // The caret: its lower end is at y = 600, and the card is placed from there.
        context.inputAnchor = base::Rect{300, 600, 2, 18};
        for (std::string title : {"Первый", "Второй", "Третий"})
            offered.push_back({PanelItemID::snippet(title), PanelItem::Section::snippets, title, std::nullopt,
                "star", PanelItem::Kind::insert(title), std::nullopt});
    }
    // Destroys the controller first, while the fixture fields and the base class that its
    // callbacks use still exist.
    ~PanelControllerTest() override { controller.reset(); }

    bool shown() { return controller->panel().isVisible(); }

    // Lets Qt deliver the activation of a window just shown.
    void settle()
    {
        // Stops after 20 rounds, so a window that never becomes active leads to a failed check and
        // not to an endless loop. A hidden panel ends the wait as well.
        for (int round = 0; round < 20 && shown() && !controller->panel().isKeyWindow(); ++round)
            QApplication::processEvents();
        // Typed characters must reach the search field, whatever had the focus before.
        field->setFocus();
    }

    // A key as the X server reports it: the key code of a position and the text of the Russian
    // layout.
    void key(int64_t position, bool command = false, const QString& text = {},
        QEvent::Type type = QEvent::KeyPress)
    {
        // The Qt key is left unknown on purpose: the native scan code alone tells which key was
        // pressed, so a test passes only if the controller goes by position. The position must
        // have an X key code, because the optional is dereferenced.
        QKeyEvent event(type, Qt::Key_unknown, command ? Qt::ControlModifier : Qt::NoModifier,
            *platform::KeyCodes::xKeycode(position), 0, 0, text);
        // Sent to the native window and not to a widget, which is where real key events enter Qt.
        // The handle exists once the panel has been shown.
        QCoreApplication::sendEvent(controller->panel().windowHandle(), &event);
    }

    // Saves the action in the model and returns a copy, whose id is what runDirect takes. The
    // prompt contains the selected text, so a captured selection ends up in the request.
    AIAction action(std::string title, lexora::ResultMode mode)
    {
        AIAction made;
        made.id = base::newUUID();
        made.title = std::move(title);
        made.prompt = "Сделай {Выделенный текст}";
        made.mode = mode;
        model.actions.save(made);
        return made;
    }

    // Counts the presses of V among the recorded keys; other keys are ignored.
    size_t pastes() const
    {
        size_t count = 0;
        for (const auto& [keyCode, flags] : keys)
            count += keyCode == lexora::Clipboard::kKeyV;
        return count;
    }

    test::RecordingWindowOpener opener;
    platform::sim::SimWindowFocus focus;
    std::vector<PanelItem> offered;
    CapturedContext context;
    // One entry per full capture, with the preferCopy flag it was asked for. Captures of the
    // anchor alone are counted separately.
    std::vector<bool> captures;
    int anchorOnlyCaptures = 0;
    // What the capture leaves for after the panel shows.
    lexora::ContextCapture::CaptureRest rest;
    bool slowCapture = false;
    // Filled only while slowCapture is set; calling it completes the capture.
    std::function<void(CapturedContext, lexora::ContextCapture::CaptureRest)> pendingCapture;
    bool granted = true;
    bool commandDown = false;
    // The pointer position that dragging reads at each step.
    base::Point mouse{700, 400};
    int browserRefreshes = 0;
    int idleNotices = 0;
    std::unique_ptr<PanelController> controller;
    QLineEdit* field = nullptr;
};

} // namespace

TEST_F(PanelControllerTest, OpensAtTheCaretWithTheListPrepared)
{
    controller->showPanel();
    settle();
    ASSERT_TRUE(shown());
    EXPECT_TRUE(controller->panel().isKeyWindow());
    EXPECT_EQ(controller->openTrigger(), Trigger::panel());
    EXPECT_EQ(controller->model().screen(), Screen::list);
    EXPECT_EQ(controller->model().visibleItems().size(), 3u);
    EXPECT_EQ(captures, std::vector<bool>{false});
    // The card's top 8 below the caret, its left 16 to the left of it.
    EXPECT_EQ(controller->panel().frame(), (base::Rect{284 - 50, 132 - 50, 620, 560}));
}

TEST_F(PanelControllerTest, TheRestOfTheCaptureIsReadAfterThePanelsFirstFrame)
{
    std::vector<std::string> reads;
    rest = [&](CapturedContext& captured) {
        QWindow* window = controller->panel().windowHandle();
        // Records whether the window was already exposed when the rest was read, which is the
        // order this test is about.
        reads.push_back(shown() && window && window->isExposed() ? "drawn" : "not drawn");
        captured.selectionRich = lexora::RichData{"жирный", std::nullopt, std::nullopt};
    };
    controller->showPanel();
    ASSERT_TRUE(shown());
    EXPECT_TRUE(reads.empty()) << "the panel shows first";
    EXPECT_EQ(controller->model().visibleItems().size(), 3u) << "with its rows";
    EXPECT_EQ(controller->model().context().text, "выделено");
    // Alternates between Qt's events, which bring the first exposure, and the simulated loop,
    // where work due now runs without time passing. The limit of 100 keeps a read that never comes
    // from hanging the test.
    for (int round = 0; round < 100 && reads.empty(); ++round) {
        QApplication::processEvents();
        loop.advance(0ms);
    }
    EXPECT_EQ(reads, std::vector<std::string>{"drawn"});
    ASSERT_TRUE(controller->model().context().selectionRich);
    EXPECT_EQ(controller->model().context().selectionRich->html, "жирный");
}

TEST_F(PanelControllerTest, AnActionTakenBeforeTheFirstFrameReadsTheRestFirst)
{
    AIAction formatted = action("С форматированием", lexora::ResultMode::preview);
    formatted.keepFormatting = true;
    model.actions.save(formatted);
    int reads = 0;
    rest = [&](CapturedContext& captured) {
        ++reads;
        captured.selectionRich = lexora::RichData{"жирный", std::nullopt, std::nullopt};
    };
    controller->showPanel();
    ASSERT_TRUE(shown());
    // Activated before any event is processed, so no frame has been drawn and the rest is still
    // unread.
    controller->model().activate(PanelItem{PanelItemID::aiAction(formatted.id), PanelItem::Section::ai,
        formatted.title, std::nullopt, "sparkles", PanelItem::Kind::ai(formatted), std::nullopt});
    ASSERT_EQ(provider->calls->size(), 1u);
    // The formatting comes from the rest alone, so finding the bold text in the request proves
    // that it was read before the request was built.
    EXPECT_NE(provider->calls->at(0).request.user.find("**жирный**"), std::string::npos);
    // The first frame arrives now, and it must not read the rest a second time.
    settle();
    loop.advance(10ms);
    EXPECT_EQ(reads, 1) << "read once";
}

TEST_F(PanelControllerTest, TheRestOfAnEarlierOpeningNeverReachesALaterOne)
{
    rest = [](CapturedContext& captured) {
        captured.selectionRich = lexora::RichData{"прежний", std::nullopt, std::nullopt};
    };
    controller->showPanel();
    // The second opening brings no rest of its own, so rich text in the context at the end could
    // only come from the first.
    rest = nullptr;
    controller->showEmoji();
    // The second entry closes the panel and opens it again after 60 ms.
    loop.advance(60ms);
    ASSERT_EQ(controller->openTrigger(), Trigger::emoji());
    settle();
    loop.advance(10ms);
    EXPECT_FALSE(controller->model().context().selectionRich);
}

// The same entry again closes the panel for good; a different one closes it and opens its own view
// after 60 ms. Running another action counts as different, because the action's id is part of the
// trigger.
TEST_F(PanelControllerTest, ASecondEntryClosesOrReopensAfterTheWait)
{
    AIAction first = action("Первое", lexora::ResultMode::preview);
    AIAction second = action("Второе", lexora::ResultMode::preview);
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void()> again;
        // Empty when the panel should stay closed; the trigger is then expected to be empty too.
        std::optional<Trigger> reopened;
    };
    const Case cases[] = {
        {"the panel hotkey twice", [&] { controller->showPanel(); }, [&] { controller->showPanel(); },
            std::nullopt},
        {"panel, then emoji", [&] { controller->showPanel(); }, [&] { controller->showEmoji(); },
            Trigger::emoji()},
        {"action A twice", [&] { controller->runDirect(first.id); }, [&] { controller->runDirect(first.id); },
            std::nullopt},
        {"action A, then B", [&] { controller->runDirect(first.id); },
            [&] { controller->runDirect(second.id); }, Trigger::action(second.id)},
    };
    for (const Case& c : cases) {
        c.open();
        ASSERT_TRUE(shown()) << c.name;
        c.again();
        EXPECT_FALSE(shown()) << c.name;
        // One millisecond short of the wait the panel must still be closed, and the next one
        // completes it.
        loop.advance(59ms);
        EXPECT_FALSE(shown()) << c.name;
        loop.advance(1ms);
        EXPECT_EQ(shown(), c.reopened.has_value()) << c.name;
        EXPECT_EQ(controller->openTrigger(), c.reopened) << c.name;
        // Closes a reopened panel, so the next case starts from a hidden one.
        controller->hide();
    }
    // Entering A a second time only closes the panel and sends no request, so the third case adds
    // one call and the fourth two.
    EXPECT_EQ(provider->calls->size(), 3u) << "A, A, then B ran";
}

// Three entries arrive before the capture is answered, and the first one wins: one capture is
// made, and the panel opens for the first trigger. Once it is shown, the capturing state is over.
TEST_F(PanelControllerTest, EntriesWhileCapturingAreDropped)
{
    slowCapture = true;
    controller->showPanel();
    controller->showEmoji();
    controller->showPanel();
    EXPECT_EQ(captures.size(), 1u);
    EXPECT_FALSE(shown());
    pendingCapture(context, nullptr);
    EXPECT_TRUE(shown());
    EXPECT_EQ(controller->openTrigger(), Trigger::panel());
    EXPECT_FALSE(controller->isCapturing());
}

TEST_F(PanelControllerTest, TwoEntriesInsideTheReopeningWaitCaptureOnce)
{
    // The emoji entry does not add to captures, so the one capture counted at the end belongs to
    // the reopening.
    controller->showEmoji();
    ASSERT_TRUE(shown());
    controller->showPanel();
    loop.advance(30ms);
    // Comes 30 ms into the 60 ms wait and is dropped; the entry that began the wait keeps its
    // trigger.
    controller->showLastResult();
    loop.advance(1s);
    EXPECT_EQ(captures.size(), 1u);
    EXPECT_EQ(controller->openTrigger(), Trigger::panel());
}

TEST_F(PanelControllerTest, WithoutAccessibilityTheSettingsOpenInstead)
{
    granted = false;
    controller->showPanel();
    EXPECT_FALSE(shown());
    EXPECT_TRUE(captures.empty());
    EXPECT_EQ(opener.settings,
        std::vector<std::optional<lexora::SettingsSection>>{lexora::SettingsSection::permissions});

    granted = true;
    controller->showPanel();
    ASSERT_TRUE(shown());
    // The permission is withdrawn while the panel is open. The entry still closes the panel, but
    // instead of reopening it the settings are asked for a second time.
    granted = false;
    controller->showEmoji();
    EXPECT_FALSE(shown()) << "an open panel still closes first";
    loop.advance(60ms);
    EXPECT_FALSE(shown());
    EXPECT_EQ(opener.settings.size(), 2u);
    EXPECT_FALSE(controller->isCapturing()) << "a later entry tries again";
    granted = true;
    controller->showEmoji();
    EXPECT_TRUE(shown());
}

// The emoji view needs a place to open but no selected text, so just the anchor is captured.
TEST_F(PanelControllerTest, TheEmojiEntryNeverCopies)
{
    controller->showEmoji();
    EXPECT_TRUE(captures.empty());
    EXPECT_EQ(anchorOnlyCaptures, 1);
    EXPECT_EQ(controller->model().screen(), Screen::emoji);
}

TEST_F(PanelControllerTest, LastResultWithoutOneOpensTheList)
{
    controller->showLastResult();
    EXPECT_EQ(controller->model().screen(), Screen::list);
    // The trigger keeps what was asked for, even though the list is shown in its place.
    EXPECT_EQ(controller->openTrigger(), Trigger::lastResult());
}

TEST_F(PanelControllerTest, CommandHeldAtOpeningAndClearedOnClosing)
{
    // Ctrl may already be down when the hotkey opens the panel, and no key press would report it
    // then, so its state is asked for at opening.
    commandDown = true;
    controller->showPanel();
    EXPECT_TRUE(controller->model().commandHeld());
    controller->hide();
    EXPECT_FALSE(controller->model().commandHeld());
}

// Closing does its follow-up work even when nothing was shown: the browsers are refreshed and the
// idle notice is sent once each. A shown panel counts as busy.
TEST_F(PanelControllerTest, HideOnAHiddenPanelStillRefreshesAndTellsTheUpdater)
{
    controller->hide();
    EXPECT_EQ(browserRefreshes, 1);
    EXPECT_EQ(idleNotices, 1);
    EXPECT_FALSE(controller->isBusy());
    controller->showPanel();
    EXPECT_TRUE(controller->isBusy());
}

TEST_F(PanelControllerTest, ClosingStopsAStreamingAnswer)
{
    AIAction direct = action("Ответ", lexora::ResultMode::preview);
    controller->runDirect(direct.id);
    ASSERT_TRUE(controller->model().ai().isStreaming());
    controller->hide();
    EXPECT_FALSE(controller->model().ai().isStreaming());
    // Hiding also asks the provider's side to stop, so that a request nobody is waiting for does
    // not keep running.
    EXPECT_TRUE(provider->calls->back().producer.stopToken().stop_requested());
}

TEST_F(PanelControllerTest, AnAnswerThatPastesItselfClosesAndPastesIntoThePreviousWindow)
{
    // In replace mode the finished answer goes straight into the document, without a key from the
    // user.
    AIAction direct = action("Замена", lexora::ResultMode::replace);
    controller->runDirect(direct.id);
    settle();
    focus.active = 99; // the panel took the keyboard
    provider->calls->back().producer.yield("готово");
    provider->calls->back().producer.finish();
    loop.drain();
    EXPECT_FALSE(shown());
    // Closing comes first and the paste later: right after the answer there is no V yet. Within
    // 100 ms the editor is asked to take the keyboard and then one paste is sent, since an earlier
    // one would go to whichever window had the focus.
    EXPECT_EQ(pastes(), 0u);
    loop.advance(100ms);
    EXPECT_EQ(focus.requests, std::vector<platform::WindowFocus::WindowID>{kEditor});
    EXPECT_EQ(pastes(), 1u);
}

TEST_F(PanelControllerTest, ClosesOnDeactivationAndOnClicksInTheBand)
{
    controller->showPanel();
    settle();
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&controller->panel(), &deactivate);
    EXPECT_FALSE(shown());

    struct Case {
        QPointF at;
        bool closes;
    };
    // Points are in window coordinates. The card covers 50 to 570 across and 50 to 510 down, so
    // (300, 250) is on it, while (20, 20) and (600, 300) lie in the band around it.
    for (const Case& c : {Case{{300, 250}, false}, Case{{20, 20}, true}, Case{{600, 300}, true}}) {
        controller->showPanel();
        settle();
        ASSERT_TRUE(shown());
        QMouseEvent press(
            QEvent::MouseButtonPress, c.at, c.at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(controller->panel().windowHandle(), &press);
        EXPECT_EQ(shown(), !c.closes) << c.at.x() << "," << c.at.y();
        controller->hide();
    }
    // The user has already picked another window in these cases, and asking for the editor would
    // take the keyboard away from it.
    EXPECT_TRUE(focus.requests.empty()) << "no refocus after a click or deactivation";
}

namespace {
namespace Keys = lexora::PanelKeys;
// Key positions as KeyCodes::xKeycode takes them, not X key codes.
constexpr int64_t kDigit3 = 20, kDigit0 = 29, kL = 37;
} // namespace

TEST_F(PanelControllerTest, ListKeysGoByPositionWhateverTheLayout)
{
    controller->showPanel();
    settle();
    // With three rows the selection goes from 0 to 1, back to 0, and from there up to 2.
    key(Keys::kDown);
    EXPECT_EQ(controller->model().selection(), 1);
    key(Keys::kUp);
    key(Keys::kUp);
    EXPECT_EQ(controller->model().selection(), 2) << "wraps around";

    // Ctrl+K and Ctrl+P on a Russian layout type "л" and "з", and still mean K and P.
    key(Keys::kK, true, QStringLiteral("л"));
    ASSERT_TRUE(controller->model().menu());
    key(kL, false, QStringLiteral("д"));
    EXPECT_TRUE(controller->model().menu()) << "other keys pass on";
    EXPECT_EQ(field->text(), QStringLiteral("д"));
    key(Keys::kEscape);
    EXPECT_FALSE(controller->model().menu()) << "Escape closes only the menu";
    EXPECT_TRUE(shown());

    // 0 stands for a tenth row, and the list has three.
    key(kDigit0, true);
    EXPECT_TRUE(shown()) << "Ctrl+0 does nothing on the list";
    key(Keys::kK, false, QStringLiteral("л"));
    EXPECT_EQ(field->text(), QStringLiteral("дл")) << "K without Ctrl is typing";
    // Return is handled by the panel, and its text must not end up in the search field.
    key(Keys::kReturn, false, QStringLiteral("\r"));
    EXPECT_EQ(field->text(), QStringLiteral("дл"));
}

TEST_F(PanelControllerTest, CtrlDigitActivatesEvenWithTheMenuOpen)
{
    controller->showPanel();
    settle();
    key(Keys::kK, true);
    ASSERT_TRUE(controller->model().menu());
    // Picks the third row, which inserts its text. The open menu does not take the key for itself.
    key(kDigit3, true);
    EXPECT_FALSE(shown());
    // Long enough for both the delayed paste and the return of the earlier clipboard content.
    loop.advance(1s);
    EXPECT_EQ(lexora::Clipboard::string(), "user's text") << "the clipboard is restored after the paste";
    EXPECT_EQ(pastes(), 1u);
}

// A menu open over the panel (the tray's, a row's context menu) holds the keyboard: X hands its
// keys to whichever window Qt keeps as the focus, and a key reaching the panel's window is the
// menu's all the same.
TEST_F(PanelControllerTest, KeysGoToAMenuOpenOverThePanel)
{
    controller->showPanel();
    settle();
    QMenu menu;
    menu.addAction("Настройки…");
    bool quit = false;
    QObject::connect(menu.addAction("Выйти из Lexora"), &QAction::triggered, [&quit] { quit = true; });
    menu.popup(QPoint(10, 10));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);

    // Unlike the fixture's key, this passes the real Qt key, because QMenu goes by that and not by
    // the scan code.
    auto press = [this](int64_t position, Qt::Key qtKey) {
        QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier, *platform::KeyCodes::xKeycode(position), 0, 0);
        QCoreApplication::sendEvent(controller->panel().windowHandle(), &event);
    };
    // With no row chosen yet, Up goes to the menu's last one, and Return triggers it. The panel's
    // own selection stays at 0, which shows that it did not handle the keys as well.
    press(Keys::kUp, Qt::Key_Up);
    press(Keys::kReturn, Qt::Key_Return);
    EXPECT_TRUE(quit) << "the menu's last row was not chosen";
    EXPECT_EQ(controller->model().selection(), 0);
    EXPECT_TRUE(shown());
    loop.advance(1s);
    EXPECT_EQ(pastes(), 0u);
}

TEST_F(PanelControllerTest, EscapeClosesAndGivesTheKeyboardBack)
{
    controller->showPanel();
    settle();
    // Another window holds the keyboard now, so finding the editor active afterwards means that
    // closing asked for it.
    focus.active = 99;
    key(Keys::kEscape);
    EXPECT_FALSE(shown());
    EXPECT_EQ(focus.active, kEditor);
}

TEST_F(PanelControllerTest, EveryCloseByKeyGivesTheKeyboardBack)
{
    // Put in front before the panel opens, so the copy row is the one selected when Return is
    // pressed.
    offered.insert(offered.begin(),
        {PanelItemID::dynamic("copy"), PanelItem::Section::smart, "Скопировать", std::nullopt, "doc.on.doc",
            PanelItem::Kind::copy("копия"), std::nullopt});
    controller->showPanel();
    settle();
    focus.active = 99;
    key(Keys::kReturn, false, QStringLiteral("\r"));
    EXPECT_FALSE(shown()) << "Return on a copy row";
    EXPECT_EQ(focus.active, kEditor) << "Return on a copy row";

    AIAction answer = action("Ответ", lexora::ResultMode::preview);
    controller->runDirect(answer.id);
    settle();
    focus.active = 99;
    provider->calls->back().producer.yield("ответ");
    provider->calls->back().producer.finish();
    loop.drain();
    // The answer is finished by now, and Ctrl+C copies it and closes the panel. The text of the
    // key is a Cyrillic letter, so C is recognised by its position.
    key(Keys::kC, true, QStringLiteral("с"));
    EXPECT_FALSE(shown()) << "Ctrl+C on an answer";
    EXPECT_EQ(focus.active, kEditor) << "Ctrl+C on an answer";
    EXPECT_EQ(lexora::Clipboard::string(), "ответ");
}

TEST_F(PanelControllerTest, CtrlCommaOpensTheSettings)
{
    controller->showEmoji();
    settle();
    key(Keys::kComma, true, QStringLiteral("б"));
    EXPECT_FALSE(shown());
    // The request names no section, unlike the one made when the permission is missing.
    EXPECT_EQ(opener.settings, std::vector<std::optional<lexora::SettingsSection>>{std::nullopt});
}

TEST_F(PanelControllerTest, EmojiKeysMoveInTheGridAndEscapeUndoesTheSearchFirst)
{
    controller->showEmoji();
    settle();
    auto& emoji = controller->model().emoji();
    key(Keys::kRight);
    key(Keys::kDown);
    // Right goes from 0 to 1 and Down adds one row of nine, which gives 10.
    EXPECT_EQ(emoji.selection.get(), 10);
    key(Keys::kLeft);
    EXPECT_EQ(emoji.selection.get(), 9);
    // A query in progress takes the first Escape, which clears it; the panel closes at the second.
    emoji.query.set("кот");
    key(Keys::kEscape);
    EXPECT_EQ(emoji.query.get(), "");
    EXPECT_TRUE(shown());
    key(Keys::kEscape);
    EXPECT_FALSE(shown());
}

// Each Escape undoes one thing, in this order: it stops the running answer, clears the follow-up,
// returns to the list and closes the panel.
TEST_F(PanelControllerTest, EscapeOnTheResultUndoesOneLevelAtATime)
{
    AIAction direct = action("Ответ", lexora::ResultMode::preview);
    controller->runDirect(direct.id);
    settle();
    ASSERT_EQ(controller->model().screen(), Screen::result);
    key(Keys::kC, true, QStringLiteral("с"));
    EXPECT_TRUE(shown()) << "nothing to copy while the answer runs";
    key(Keys::kEscape);
    EXPECT_FALSE(controller->model().ai().isStreaming());
    EXPECT_EQ(controller->model().screen(), Screen::result);
    // Blanks count as text here, so they take an Escape of their own.
    controller->model().ai().followUp.set("  ");
    key(Keys::kEscape);
    EXPECT_EQ(controller->model().ai().followUp.get(), "");
    key(Keys::kEscape);
    EXPECT_EQ(controller->model().screen(), Screen::list);
    key(Keys::kEscape);
    EXPECT_FALSE(shown());
}

TEST_F(PanelControllerTest, CommandHeldFollowsCtrlWhileThePanelIsKey)
{
    controller->showPanel();
    settle();
    // As X11 reports them: the state before the event, which Qt turns into the state after it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 37, 0, 0);
    QCoreApplication::sendEvent(controller->panel().windowHandle(), &press);
    EXPECT_TRUE(controller->model().commandHeld());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, 37, 0, 0);
    QCoreApplication::sendEvent(controller->panel().windowHandle(), &release);
    EXPECT_FALSE(controller->model().commandHeld());
}

TEST_F(PanelControllerTest, DraggingSnapsShowsGuidesAndStoresTheSpot)
{
    controller->showPanel();
    settle();
    auto drag = controller->dragAction();
    // Grab the card 100 right of its left edge and 50 below its top; the card starts at (284, 132).
    mouse = {384, 542};
    // The first step only notes where the card was grabbed, so no guide shows yet.
    drag.changed();
    EXPECT_FALSE(controller->guides().window().isVisible());
    // The card's centre 5 from the screen's middle (720) and its top 3 from the upper guide (725).
    mouse = {384 + (720 - 260 - 284) + 5, 542 + (725 - 460 - 132) - 3};
    drag.changed();
    EXPECT_EQ(controller->panel().frame(), (base::Rect{460 - 50, 265 - 50, 620, 560}));
    EXPECT_TRUE(controller->guides().window().isVisible());
    EXPECT_EQ(controller->guides().view().vertical, 720);
    EXPECT_EQ(controller->guides().view().horizontal, 700);
    drag.ended();
    EXPECT_FALSE(controller->guides().window().isVisible());
    // The place the card snapped to, centred with its top on the upper guide, is the default one,
    // and it is stored as such when the drag ends.
    EXPECT_EQ(model.settings.panelSpot.get(), lexora::PanelSpot::defaultSpot());

    // Starts a new drag with the card already on both guides, so they show without the mouse
    // having moved.
    drag.changed();
    ASSERT_TRUE(controller->guides().window().isVisible());
    key(Keys::kEscape);
    EXPECT_FALSE(controller->guides().window().isVisible()) << "closing mid-drag leaves no guides";
}
