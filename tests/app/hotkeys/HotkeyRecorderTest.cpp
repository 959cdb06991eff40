/*
 * Sends key and mouse events to a plain widget and checks what the recorder stores, shows and
 * refuses. Starting a recording pauses the centre; a combination ends it at once, while a modifier
 * tap first waits for a possible second tap. Results go into the hotkeys store, and hints or
 * refusals into the recorder's message, which the field displays next to its chips. Two clocks are
 * involved: event timestamps measure the gap between taps, and the test loop runs the waiting
 * timer.
 */
#include "app/hotkeys/HotkeyRecorder.h"

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/HotkeyField.h"
#include "app/hotkeys/Hotkeys.h"
#include "app/hotkeys/HotkeysStore.h"
#include "platform/hotkeys/sim/SimHotkeyRegistrar.h"
#include "platform/keys/KeyCodes.h"
#include "tests/app/stores/StoreTesting.h"
#include "tests/support/MainLoopFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

using namespace lexora;
using namespace std::chrono_literals;

namespace {

const std::string kActionID = "6F9619FF-8B86-4011-B42D-00C04FC964FF";

class HotkeyRecorderTest : public test::MainLoopTest {
protected:
    // Gives the right Option tap to the panel, in both the store and the centre, so the tests have
    // a hotkey that is already taken. The titles are what the refusal message uses to name the
    // holder.
    HotkeyRecorderTest()
    {
        store.title
            = [](const HotkeyTarget& t) { return t == HotkeyTarget::panel() ? "Панель" : "Действие"; };
        HotkeyBindings bindings;
        bindings.map["panel"] = {Hotkey::tap(ModifierKey::rightOption)};
        store.bindings.set(bindings);
        center.apply(bindings);
    }

    // A key event as the X11 platform delivers it: the X key code as the native scan code.
    void key(
        bool press, int64_t position, Qt::KeyboardModifiers modifiers, uint64_t timeMs, bool repeat = false)
    {
        // The Qt key is left unknown on purpose: the position can only be read from the scan code,
        // which also tells the left and right modifiers apart.
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, modifiers,
            *platform::KeyCodes::xKeycode(position), 0, 0, QString(), repeat);
        event.setTimestamp(timeMs);
        // The recorder is never given this widget, so it has to notice keys wherever in the
        // application they are delivered.
        QCoreApplication::sendEvent(&receiver, &event);
    }
    void tap(int64_t position, uint64_t downMs, uint64_t upMs)
    {
        key(true, position, Qt::NoModifier, downMs);
        key(false, position, Qt::NoModifier, upMs);
    }
    std::string message() const { return recorder.message.get() ? recorder.message.get()->text : "<none>"; }
    std::vector<Hotkey> recorded() const { return store.bindings->hotkeys(target); }

    test::StorageFixture fixture;
    HotkeysStore store{*fixture.storage};
    platform::sim::SimHotkeyRegistrar registrar;
    HotkeyCenter center{registrar};
    // Read through the lambda whenever the recorder asks, so a test can change it after the
    // recorder is built.
    bool tapsPermitted = true;
    HotkeyRecorder recorder{store, center, [this] { return tapsPermitted; }};
    HotkeyTarget target = HotkeyTarget::action(kActionID);
    QWidget receiver;
};

// Positions in the store's own numbering, turned into X key codes by key(). The left Ctrl at 55 is
// recorded as leftCommand, and Ctrl in a combination as {1}.
constexpr int64_t kEscape = 53, kF5 = 96, kK = 40, kRightAlt = 61, kRightShift = 60, kLeftCtrl = 55;

} // namespace

TEST_F(HotkeyRecorderTest, KeyCombinations)
{
    struct Case {
        const char* name;
        int64_t keyCode;
        Qt::KeyboardModifiers modifiers;
        std::optional<Hotkey> stored; // nullopt: nothing stored
        bool stillRecording;
        std::string message;
    };
    // Plain Esc cancels, but Esc with Ctrl is an ordinary combination. A letter needs a modifier
    // other than Shift, and asking for it leaves the recording open; F5 is accepted alone or with
    // Shift.
    const Case cases[] = {
        {"Esc alone stops", kEscape, Qt::NoModifier, std::nullopt, false, "<none>"},
        {"Ctrl+Esc is recorded", kEscape, Qt::ControlModifier, Hotkey::combo(kEscape, {1}), false, "<none>"},
        {"a letter alone asks for a modifier", kK, Qt::NoModifier, std::nullopt, true,
            HotkeyRecorder::kNeedsModifierHint},
        {"Shift and a letter ask too", kK, Qt::ShiftModifier, std::nullopt, true,
            HotkeyRecorder::kNeedsModifierHint},
        {"F5 alone", kF5, Qt::NoModifier, Hotkey::combo(kF5, {}), false, "<none>"},
        {"Shift+F5", kF5, Qt::ShiftModifier, Hotkey::combo(kF5, {8}), false, "<none>"},
        {"Super+Alt+K", kK, Qt::MetaModifier | Qt::AltModifier, Hotkey::combo(kK, {6}), false, "<none>"},
    };
    for (const Case& c : cases) {
        // Empties the target so that a hotkey stored by the previous case cannot pass for this
        // one's result.
        store.removeAll(target);
        recorder.start(target);
        key(true, c.keyCode, c.modifiers, 1000);
        EXPECT_EQ(recorded(), c.stored ? std::vector<Hotkey>{*c.stored} : std::vector<Hotkey>{}) << c.name;
        EXPECT_EQ(recorder.target.get().has_value(), c.stillRecording) << c.name;
        EXPECT_EQ(message(), c.message) << c.name;
        // The pause lasts exactly as long as the recording: one while it waits for a better key,
        // none after it ends.
        EXPECT_EQ(center.pauseCount(), c.stillRecording ? 1 : 0) << c.name;
        // Ends the cases that only gave a hint, so their pause does not carry over into the next
        // count.
        recorder.stop();
    }
}

TEST_F(HotkeyRecorderTest, ModifierTapsTellLeftFromRightByScanCode)
{
    recorder.start(target);
    key(true, kRightShift, Qt::NoModifier, 1000);
    // While the key is down only its name is shown; the side appears after the release, when it
    // has become a tap.
    EXPECT_EQ(recorder.live.get(), "Shift");
    key(false, kRightShift, Qt::NoModifier, 1100);
    EXPECT_EQ(recorder.live.get(), "Правый Shift… (ещё раз — двойное нажатие)");
    // The first tap stays pending for 0.4 s: nothing is stored at 399 ms, and the single tap is
    // stored at 400.
    loop.advance(399ms);
    EXPECT_TRUE(recorded().empty());
    loop.advance(1ms);
    EXPECT_EQ(recorded(), std::vector<Hotkey>{Hotkey::tap(ModifierKey::rightShift)});
    EXPECT_FALSE(recorder.target.get());
}

TEST_F(HotkeyRecorderTest, PendingAndDoubleTaps)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, uint64_t>> releases; // key, release time in ms (pressed 50 ms before)
        bool keyAfter;
        std::vector<Hotkey> stored;
    };
    // Releases at 1100 and 1500 are exactly 0.4 s apart and still make a double tap. Taps of two
    // different keys never pair, and only the later one is stored.
    const Case cases[] = {
        {"releases 0.4 s apart", {{kRightShift, 1100}, {kRightShift, 1500}}, false,
            {Hotkey::doubleTap(ModifierKey::rightShift)}},
        {"another key's tap replaces the first", {{kRightShift, 1100}, {kLeftCtrl, 1300}}, false,
            {Hotkey::tap(ModifierKey::leftCommand)}},
        {"a key down drops the pending tap", {{kRightShift, 1100}}, true, {Hotkey::combo(kK, {1})}},
    };
    for (const Case& c : cases) {
        store.removeAll(target);
        recorder.start(target);
        for (auto [position, upMs] : c.releases) {
            tap(position, upMs - 50, upMs);
            // Moves the loop by less than the 0.4 s wait, so the first tap is still pending when
            // the next event comes. The gap that decides on a double tap is the one in the
            // timestamps, not this one.
            loop.advance(std::chrono::milliseconds(150));
        }
        if (c.keyAfter)
            key(true, kK, Qt::ControlModifier, 1400);
        // Lets a tap that is still pending run out its wait and be stored.
        loop.advance(1s);
        EXPECT_EQ(recorded(), c.stored) << c.name;
    }
}

TEST_F(HotkeyRecorderTest, RecordingPausesTheCentreAndEndsOnAClick)
{
    recorder.start(target);
    EXPECT_TRUE(registrar.registered.empty());
    center.handleTap(ModifierKey::rightOption, 5.0);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    // A mouse press ends the recording with nothing stored and gives the pause back.
    QCoreApplication::sendEvent(&receiver, &click);
    EXPECT_FALSE(recorder.target.get());
    EXPECT_EQ(center.pauseCount(), 0);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(HotkeyRecorderTest, ATakenHotkeyNamesItsHolder)
{
    recorder.start(target);
    tap(kRightAlt, 1000, 1100);
    loop.advance(1s);
    EXPECT_EQ(message(), "Правый Alt уже назначено: Панель.");
    EXPECT_TRUE(recorded().empty());

    // The recorder refuses a hotkey even when the target being recorded already holds it, though
    // the store's own add accepts that case.
    recorder.start(HotkeyTarget::panel());
    tap(kRightAlt, 3000, 3100);
    loop.advance(1s);
    EXPECT_EQ(message(), "Правый Alt уже назначено: Панель."); // its own target holds it too
}

TEST_F(HotkeyRecorderTest, TapsWithoutTheInputThreadAreStoredWithAWarning)
{
    // Without the permission the tap is still stored, and the message is the only difference.
    tapsPermitted = false;
    recorder.start(target);
    tap(kRightShift, 1000, 1100);
    loop.advance(1s);
    EXPECT_EQ(recorded(), std::vector<Hotkey>{Hotkey::tap(ModifierKey::rightShift)});
    EXPECT_EQ(message(), HotkeyRecorder::kTapsNeedPermission);
}

TEST_F(HotkeyRecorderTest, FieldShowsChipsTheRecordingAndItsMessage)
{
    // Connects the centre to the store's saves; without it, the new hotkey would not be registered
    // and the warning chip checked below could not appear.
    auto connection = Hotkeys::connect(store, center, {});
    HotkeyField field(target, store, recorder, center);
    // Shares the recorder with the first field, to show that a message appears only at the target
    // being recorded.
    HotkeyField other(HotkeyTarget::emoji(), store, recorder, center);
    auto add = field.findChild<QToolButton*>("hotkeyFieldAdd");
    ASSERT_TRUE(add);
    add->click();
    EXPECT_EQ(recorder.target.get(), target);
    auto capsule = field.findChild<QLabel*>("hotkeyFieldRecording");
    ASSERT_TRUE(capsule);
    EXPECT_EQ(capsule->text().toStdString(), HotkeyField::kPrompt);

    key(true, kK, Qt::NoModifier, 1000);
    EXPECT_EQ(field.findChild<QLabel*>("hotkeyFieldMessage")->text().toStdString(),
        HotkeyRecorder::kNeedsModifierHint);
    EXPECT_TRUE(other.findChild<QLabel*>("hotkeyFieldMessage")->text().isEmpty());

    // Marked as taken before the key is pressed, because the registrar is asked during the save
    // that follows the recording.
    registrar.taken.insert({kK, 1});
    key(true, kK, Qt::ControlModifier, 1100);
    // Widgets removed with deleteLater remain children until deferred deletes are delivered, and
    // would be counted among the chips.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto titles = field.findChildren<QLabel*>("hotkeyChipTitle");
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0]->text().toStdString(), "Ctrl+K");
    EXPECT_EQ(field.findChildren<QLabel*>("hotkeyChipWarning").size(), 1); // another program holds it

    field.findChild<QToolButton*>("hotkeyChipRemove")->click();
    EXPECT_TRUE(recorded().empty());
}
