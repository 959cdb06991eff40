/*
 * Turns the application's key events into one new hotkey for a target. start() pauses the centre
 * and puts an event filter on the whole application; handleKey() then sends modifiers to the tap
 * detector and treats other keys as combinations. Both paths end in finish(), which stops the
 * recording before it offers the hotkey to the store. A set `target` is what marks a recording as
 * running, so the filter and stop() do nothing of their own without it.
 */
#include "app/hotkeys/HotkeyRecorder.h"

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/HotkeysStore.h"
#include "core/hotkeys/KeyNames.h"
#include "platform/keys/KeyCodes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace lexora {
namespace {

// Counted in the codes that KeyCodes::fromXKeycode() returns, not in X or Qt codes.
constexpr int64_t kEscapeKeyCode = 53;

// Ctrl counts as command and Meta as control, so Ctrl+Alt gives command | option.
HotkeyModifiers modifiersOf(Qt::KeyboardModifiers qt)
{
    HotkeyModifiers set;
    if (qt & Qt::ControlModifier)
        set.rawValue |= HotkeyModifiers::command;
    if (qt & Qt::AltModifier)
        set.rawValue |= HotkeyModifiers::option;
    if (qt & Qt::MetaModifier)
        set.rawValue |= HotkeyModifiers::control;
    if (qt & Qt::ShiftModifier)
        set.rawValue |= HotkeyModifiers::shift;
    return set;
}

HotkeyModifiers modifiersOf(const std::set<ModifierKey>& held)
{
    HotkeyModifiers set;
    for (ModifierKey key : held)
        switch (key) {
        case ModifierKey::leftCommand:
        case ModifierKey::rightCommand:
            set.rawValue |= HotkeyModifiers::command;
            break;
        case ModifierKey::leftOption:
        case ModifierKey::rightOption:
            set.rawValue |= HotkeyModifiers::option;
            break;
        case ModifierKey::leftControl:
        case ModifierKey::rightControl:
            set.rawValue |= HotkeyModifiers::control;
            break;
        case ModifierKey::leftShift:
        case ModifierKey::rightShift:
            set.rawValue |= HotkeyModifiers::shift;
            break;
        // Fn has no bit in the set; modifierChanged() adds its name to the live text itself.
        case ModifierKey::fn:
            break;
        }
    return set;
}

} // namespace

HotkeyRecorder::HotkeyRecorder(HotkeysStore& store, HotkeyCenter& center, std::function<bool()> tapsPermitted)
    : store_(store)
    , center_(center)
    , tapsPermitted_(std::move(tapsPermitted))
{
}

HotkeyRecorder::~HotkeyRecorder() { stop(); }

void HotkeyRecorder::start(const HotkeyTarget& recorded)
{
    // A recording already in progress ends first, so that each pause() of the centre is matched by
    // one resume().
    stop();
    target.set(recorded);
    live.set("");
    message.set(std::nullopt);
    detector_ = ModifierTapDetector{};
    held_.clear();
    center_.pause();
    if (auto* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        monitoring_ = true;
    }
}

void HotkeyRecorder::stop()
{
    // Without this guard a stray call, such as the destructor's, would resume a centre that this
    // recorder had not paused.
    if (!target.get())
        return;
    pendingTap_.reset();
    if (monitoring_)
        if (auto* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    monitoring_ = false;
    target.set(std::nullopt);
    live.set("");
    center_.resume();
}

bool HotkeyRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (!target.get())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(static_cast<const QKeyEvent&>(*event), true);
    case QEvent::KeyRelease:
        return handleKey(static_cast<const QKeyEvent&>(*event), false);
    case QEvent::MouseButtonPress:
        if (static_cast<const QMouseEvent&>(*event).button() == Qt::LeftButton)
            stop(); // the click itself goes through
        return false;
    default:
        return false;
    }
}

bool HotkeyRecorder::handleKey(const QKeyEvent& event, bool pressed)
{
    // The native scan code is the X key code: it tells left from right.
    auto keyCode = platform::KeyCodes::fromXKeycode(event.nativeScanCode());
    // Qt gives milliseconds; the tap times compared in tapRecorded() are in seconds.
    double time = static_cast<double>(event.timestamp()) / 1000.0;
    auto modifier = keyCode ? KeyNames::modifierKey(*keyCode) : std::nullopt;
    if (modifier) {
        // A held modifier repeats its press; the repeats are swallowed but kept from the detector,
        // which should see one press and one release.
        if (!event.isAutoRepeat())
            modifierChanged(*modifier, pressed, time);
        return true;
    }
    if (!pressed)
        return false;
    if (event.isAutoRepeat())
        return true;
    detector_.otherInput();
    pendingTap_.reset(); // a tap still waiting for its second tap is dropped
    if (!keyCode)
        return true;
    HotkeyModifiers set = modifiersOf(event.modifiers());
    // Only a bare Escape cancels. With Ctrl held it goes on and is recorded like any other key.
    if (*keyCode == kEscapeKeyCode && set.rawValue == 0) {
        stop();
        return true;
    }
    bool hasCommandKey
        = set.rawValue & (HotkeyModifiers::command | HotkeyModifiers::option | HotkeyModifiers::control);
    // Shift alone is not enough: Shift+A shows the hint and the recording goes on, while a
    // function key passes with or without modifiers.
    if (!hasCommandKey && !KeyNames::functionKeys().contains(*keyCode)) {
        message.set(Message{*target.get(), kNeedsModifierHint});
        return true;
    }
    finish(Hotkey::combo(*keyCode, set), *target.get());
    return true;
}

void HotkeyRecorder::modifierChanged(ModifierKey key, bool pressed, double time)
{
    // The set is updated first, since both the live text and the detector work from the state
    // after this event.
    if (pressed)
        held_.insert(key);
    else
        held_.erase(key);
    std::string text = modifiersOf(held_).symbols();
    if (held_.contains(ModifierKey::fn))
        text = text.empty() ? "Fn" : "Fn+" + text;
    live.set(text);
    if (auto tapped = detector_.modifiersChanged(key, held_, time))
        tapRecorded(*tapped, time, *target.get());
}

void HotkeyRecorder::tapRecorded(ModifierKey key, double time, HotkeyTarget recorded)
{
    if (pendingTap_) {
        // A tap at 10.0 s and another of the same key at 10.3 s make a double tap. A different
        // key, or a later tap, falls through and becomes the new pending tap.
        bool second = pendingTap_->key == key && time - pendingTap_->time <= 0.4 + kTapTimeTolerance;
        pendingTap_.reset();
        if (second) {
            finish(Hotkey::doubleTap(key), recorded);
            return;
        }
    }
    live.set(std::string(title(key)) + "… (ещё раз — двойное нажатие)");
    // A single tap can't be stored at once, as a second may follow; it is finished only when the
    // wait runs out. stop() and any other key drop the timer before that.
    auto timer = base::mainLoop().postAfter(kDoubleTapWait, [this, key, recorded] {
        if (target.get() != recorded)
            return;
        // Dropping a timer inside its own call would delete the call: park it until later.
        if (pendingTap_)
            firedTimer_ = std::move(pendingTap_->timer);
        pendingTap_.reset();
        finish(Hotkey::tap(key), recorded);
    });
    pendingTap_ = PendingTap{key, time, std::move(timer)};
}

void HotkeyRecorder::finish(const Hotkey& hotkey, HotkeyTarget recorded)
{
    // Stopping comes first, so a refused hotkey ends the recording too, and the message below
    // outlives it because stop() leaves `message` alone.
    stop();
    // The store quietly accepts a hotkey its target already has; the user still hears that
    // nothing new was bound.
    std::optional<std::string> holder;
    if (store_.bindings->owner(hotkey) == recorded)
        holder = store_.title(recorded);
    else
        holder = store_.add(hotkey, recorded);
    if (holder) {
        message.set(Message{recorded, KeyNames::display(hotkey) + " уже назначено: " + *holder + "."});
        return;
    }
    // The tap stays bound even when taps can't be seen now; the user is only told so. An empty
    // callback counts as permitted.
    if (hotkey.isModifierTap() && tapsPermitted_ && !tapsPermitted_())
        message.set(Message{recorded, kTapsNeedPermission});
}

} // namespace lexora
