/*
 * Turns the tap's messages into a record of what was typed and decides when held keys may go on.
 * The gate filters input as it arrives and posts messages to the main loop, where `receive`
 * updates the typed state, calls the plugged-in fixes and then releases whatever the gate no
 * longer needs to hold. The buffer covers the current word context, while the history outlives its
 * resets. Anything that may move the caret or the focus drops the context, except during a fix,
 * when the drop waits for the fix to end. The gate is the only state shared with the input thread.
 */
#include "app/switcher/SwitcherEngine.h"

#include "app/switcher/InputSources.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/SwitcherTap.h"
#include "base/Text.h"
#include "core/layout/KeyPositions.h"
#include "kit/diagnostics/Log.h"
#include "platform/events/InputEvent.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/windows/ActiveWindow.h"

#include <algorithm>

namespace lexora {
namespace {

using namespace KeyPositions;
// After these keys the text before the caret is no longer the word that was being typed, so they
// end the word context.
constexpr int64_t kResetKeys[] = {kReturn, kTab, kEscape, kKeypadEnter};
// Keypad and function keys and above: recorded without a stroke.
constexpr int64_t kLastPlainKey = 50;

double seconds(SwitcherEngine::Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

bool isControlText(std::string_view text)
{
    // Besides the ASCII control codes, this catches the private-use range that Cocoa uses for
    // arrow and function keys. One such character makes the whole text count as control text.
    for (char32_t scalar : base::toUtf32(text))
        if (scalar < 0x20 || scalar == 0x7F || (scalar >= 0xF700 && scalar <= 0xF8FF))
            return true;
    return false;
}

} // namespace

SwitcherEngine::SwitcherEngine(
    Owner& owner, InputSources* sources, std::unique_ptr<SwitcherTap> tap, Desktop desktop)
    : owner_(owner)
    , sources_(sources)
    , tap_(std::move(tap))
    , desktop_(std::move(desktop))
{
}

SwitcherEngine::~SwitcherEngine()
{
    *alive_ = false;
    if (tap_)
        tap_->stop();
}

bool SwitcherEngine::start()
{
    if (auto front = platform::activeWindow().frontApplication())
        frontApplication_ = front->id;
    // The callbacks below test this before touching the engine, since one already queued can run
    // after the engine is destroyed.
    std::weak_ptr<bool> alive = alive_;
    observers_.push_back(platform::activeWindow().onActivation([this, alive] {
        if (!alive.expired())
            activated();
    }));
    // A menu's grab ends secure input as soon as it ends, not at the next poll.
    observers_.push_back(platform::activeWindow().onKeyboardGrab([this, alive] {
        if (!alive.expired())
            owner_.updateSecureInput();
    }));
    armSecurePoll(false);
    armIdleCheck();
    if (sources_)
        observers_.push_back(sources_->subscribe([this] { updateGate(); }));
    // Sets the gate's flags before the tap starts, so that the first Space is already judged by
    // the current settings and rules.
    updateGate();
    observers_.push_back(gate_->subscribe([tap = tap_.get()] { tap->holdChanged(); }));
    tap_->lost = [this, alive] {
        if (!alive.expired())
            owner_.reportProblem(SwitcherModule::kAccessProblem);
    };
    tap_->keysDropped = [this, alive] {
        // The release waits for a main loop turn, like the other messages, and so never runs
        // inside the tap's own callback.
        base::mainLoop().post([this, alive] {
            if (!alive.expired())
                receive(TapMessage::releaseHeld());
        });
    };
    return tap_->start(gate_,
        [gate = gate_, this, alive](
            const platform::InputEvent& event, double now, std::optional<bool> grabbed) {
            // The filter must answer at once whether the event is held, so only the verdict is
            // made here. The message it produces is handled later on the main loop, where the
            // typed state may be changed. The lambda keeps its own reference to the gate.
            return gate->filter(
                event, now,
                [this, alive](TapMessage message) {
                    base::mainLoop().post([this, alive, message = std::move(message)] {
                        if (!alive.expired())
                            receive(message);
                    });
                },
                grabbed);
        });
}

void SwitcherEngine::armSecurePoll(bool poll)
{
    std::weak_ptr<bool> alive = alive_;
    // This may run inside the old timer's callback, so that timer is parked rather than destroyed
    // by the assignment below. It is freed at the next arming, when its callback has long
    // returned.
    firedTimer_ = std::move(secureTimer_);
    secureTimer_ = base::mainLoop().postAfter(
        std::chrono::duration_cast<std::chrono::milliseconds>(kSecureInputPollInterval), [this, alive] {
            if (!alive.expired())
                armSecurePoll(true);
        });
    if (poll)
        owner_.updateSecureInput();
}

void SwitcherEngine::armIdleCheck()
{
    std::weak_ptr<bool> alive = alive_;
    // Parked for the same reason as in `armSecurePoll`: the timer whose callback is running must
    // outlive it.
    firedIdleTimer_ = std::move(idleTimer_);
    idleTimer_ = base::mainLoop().postAfter(
        std::chrono::duration_cast<std::chrono::milliseconds>(kIdleCheckInterval), [this, alive] {
            if (alive.expired())
                return;
            armIdleCheck();
            forgetIfIdle();
        });
}

void SwitcherEngine::stop()
{
    // The tap stops first, so that no new key is held after the hold is emptied below and the
    // returned keys are posted without going through the filter again.
    if (tap_)
        tap_->stop();
    observers_.clear();
    secureTimer_.reset();
    idleTimer_.reset();
    auto held = gate_->update([](TapGate::State& state) {
        state.undoArmed = false;
        state.decideOnSpace = false;
        return state.hold.reset();
    });
    // Nothing the user typed is lost.
    post(held);
    fixing_ = false;
    resetBuffer();
    history_.reset();
}

void SwitcherEngine::activated()
{
    // Set before the gate is updated below, because the switching mode is looked up by this
    // application.
    frontApplication_.reset();
    if (auto front = platform::activeWindow().frontApplication())
        frontApplication_ = front->id;
    history_.reset();
    // A running fix still needs the buffer, so the context is dropped here only when no fix is at
    // work.
    if (fixing_)
        interruptFix();
    else
        resetBuffer();
    owner_.updateSecureInput();
    updateGate();
}

void SwitcherEngine::interruptFix()
{
    // The caret or the focus may have moved: a fix that has typed nothing yet is dropped, one
    // under way completes in its own window. The word context goes when it ends.
    if (fixes_.interrupt)
        fixes_.interrupt();
}

void SwitcherEngine::resetBuffer()
{
    // Must come before the flag is cleared and the buffer emptied: the open warning refers to
    // words of this context. The history, the last refusal and the time of the last key are left
    // alone.
    clearWarning();
    warningDismissed_ = false;
    buffer_.reset();
    beforeClick_.reset();
    lastCorrection_.reset();
    pendingDead_.reset();
    armUndo(false);
}

bool SwitcherEngine::typedJustBefore(std::string_view text) const
{
    // After a click the buffer is empty and the context from before it is used instead. With
    // "hello ghbdtn" typed and "ghbdtn" asked for, the sizes are 12 and 6 bytes, so the tail from
    // offset 6 is compared. Empty text never matches.
    const TypedBuffer& typed = buffer_.isEmpty() ? beforeClick_ : buffer_;
    const std::string screen = typed.screenText(0);
    return !text.empty() && screen.size() >= text.size()
        && sameText(std::string_view(screen).substr(screen.size() - text.size()), text);
}

void SwitcherEngine::clearWarning()
{
    if (!warning_)
        return;
    warning_.reset();
    if (fixes_.hideWarning)
        fixes_.hideWarning();
}

void SwitcherEngine::openWarning(LayoutWarning warning) { warning_ = std::move(warning); }

void SwitcherEngine::dismissWarning()
{
    // Unlike `clearWarning`, this does not call `hideWarning`, and it sets the flag that lasts
    // until the next reset of the buffer.
    warning_.reset();
    warningDismissed_ = true;
}

void SwitcherEngine::fixStarted(std::chrono::milliseconds patience)
{
    fixing_ = true;
    // The hold opens before the keys still down are released, so that what the user types from
    // here on waits behind the fix. `fixEnded` presses again those that are still held.
    gate_->startWork(patience);
    gate_->releaseKeysHeldDown(seconds(base::mainLoop().now()));
}

void SwitcherEngine::fixGoesOn() { gate_->renewWork(seconds(base::mainLoop().now())); }

void SwitcherEngine::stopHoldingForFix()
{
    // Suspended first, so that keys arriving after the forced release are not held for this fix
    // again.
    gate_->update([](TapGate::State& state) { state.hold.suspended = true; });
    gate_->heldFollowTheLayout();
    releaseHeld(true);
}

void SwitcherEngine::fixEnded(bool forget)
{
    fixing_ = false;
    // Counted in flight before the fix lets go of the hold: the hold, and the click it keeps
    // waiting, last until they are played in the fix's window.
    const auto again = gate_->pressKeysStillHeld(seconds(base::mainLoop().now()));
    gate_->endWork(seconds(base::mainLoop().now()));
    if (forget)
        resetBuffer();
    gate_->caughtUp();
    gate_->heldFollowTheLayout();
    // Before the keys typed meanwhile: a key pressed after it ends its repeat, as on a keyboard.
    post(again);
    releaseHeld(false);
}

bool SwitcherEngine::replaysInFlight() const
{
    return gate_->read([](const TapGate::State& state) { return state.hold.replaysInFlight > 0; });
}

std::optional<uint64_t> SwitcherEngine::holdFocus() const
{
    return tap_ ? tap_->holdFocus() : std::nullopt;
}

void SwitcherEngine::afterPendingEvents(std::function<void()> fn)
{
    if (tap_)
        tap_->afterPendingEvents(std::move(fn));
    else
        base::mainLoop().post(std::move(fn));
}

void SwitcherEngine::retyped(KeyRange range, const std::vector<TypedKey>& with)
{
    // Only the word context is rewritten; the history keeps the keys as they were typed.
    buffer_.replace(range, with);
    buffer_.markTyped(range.lowerBound);
}

void SwitcherEngine::adopt(TypedBuffer typed) { buffer_ = std::move(typed); }

void SwitcherEngine::adoptConverted(
    const std::vector<TypedKey>& typed, std::optional<LayoutCorrection> correction)
{
    // Without a correction the context stays empty and `typed` is ignored, since there is nothing
    // a second press could revert.
    buffer_.reset();
    lastCorrection_.reset();
    if (!correction)
        return;
    for (const TypedKey& key : typed)
        buffer_.append(key);
    corrected(std::move(*correction));
}

void SwitcherEngine::corrected(LayoutCorrection correction)
{
    lastCorrection_ = std::move(correction);
    // Back to zero, so that a second press counts as following directly. Any later key with text
    // raises it.
    keysSinceCorrection_ = 0;
}

void SwitcherEngine::armUndo(bool armed)
{
    gate_->update([armed](TapGate::State& state) { state.undoArmed = armed; });
}

std::optional<LayoutCorrection> SwitcherEngine::takeCorrection()
{
    // Disarmed and emptied together, so that one correction cannot be undone twice.
    armUndo(false);
    return std::exchange(lastCorrection_, std::nullopt);
}

void SwitcherEngine::refused(std::string text)
{
    lastRefusal_ = Refusal{std::move(text), base::mainLoop().now()};
}

bool SwitcherEngine::refusedRecently(const std::string& text) const
{
    // The text must be identical and the refusal less than five seconds old; at exactly five
    // seconds it no longer counts.
    return lastRefusal_ && lastRefusal_->text == text
        && base::mainLoop().now() - lastRefusal_->time < kRetryWindow;
}

bool SwitcherEngine::canWatchTyping() const
{
    if (owner_.rules().mode(frontApplication_) == AppSwitchMode::off)
        return false;
    return !(desktop_.ownWindowActive && desktop_.ownWindowActive());
}

bool SwitcherEngine::autoAllowed() const
{
    if (!owner_.settings().autoEnabled)
        return false;
    // The pause is kept in wall clock time, so it is compared with `wallNow` and not with the
    // steady clock used for the typing intervals.
    if (auto until = owner_.pausedUntil(); until && *until > base::mainLoop().wallNow())
        return false;
    return owner_.rules().mode(frontApplication_) == AppSwitchMode::full && !owner_.secureInputOwner();
}

void SwitcherEngine::updateGate()
{
    // A Space is held only when a correction could follow. In warn mode nothing is retyped, so
    // keys pass without waiting.
    const bool decide
        = autoAllowed() && owner_.settings().autoAction == AutoAction::correct && canWatchTyping();
    // Both answers are worked out before the update, so that no call to the owner is made while
    // the gate's state is being changed.
    const bool secure = owner_.secureInputOwner().has_value();
    gate_->update([&](TapGate::State& state) {
        state.decideOnSpace = decide;
        state.secure = secure;
    });
}

void SwitcherEngine::releaseHeld(bool force)
{
    gate_->handOverHeld(force, seconds(base::mainLoop().now()),
        [this](const std::vector<TapGate::HeldKey>& keys) { post(keys); });
}

void SwitcherEngine::post(const std::vector<TapGate::HeldKey>& keys)
{
    // Keys go out by key code in the layout selected now; held modifier keys go out in their
    // place, so Shift and Caps Lock act as they did when typed.
    if (!keys.empty() && tap_)
        tap_->replay(keys);
}

void SwitcherEngine::receive(const TapMessage& message)
{
    using Case = TapMessage::Case;
    switch (message.kind()) {
    case Case::mouseDown:
        // A click on the warning plate does not move the caret in the text, so it leaves the
        // context alone.
        if (!(fixes_.pointerOnWarning && fixes_.pointerOnWarning())) {
            if (fixing_) {
                interruptFix();
            } else {
                // A double click clicks twice.
                TypedBuffer typed = buffer_.isEmpty() ? beforeClick_ : buffer_;
                // Clears `beforeClick_` too, which is why the copy is taken first. The second
                // click of a double click finds the buffer empty and so carries the same keys over
                // again.
                resetBuffer();
                beforeClick_ = std::move(typed);
            }
        }
        break;
    case Case::otherLexoraInput:
        if (!fixing_)
            resetBuffer();
        break;
    case Case::undo:
        // The flag is passed as a count of erased characters: 1 when the application already
        // handled the Backspace, 0 when it was held back.
        if (fixes_.undoLast && fixes_.undoLast(owner_.settings().learnFromUndo, message.reachedApplication()))
            break;
        if (message.reachedApplication()) {
            // Refused, and the application has the Backspace already: an ordinary key then.
            receive(TapMessage::key(TapKey{kBackspace, 0, false, {}, false, true, false}));
        } else {
            // Refused: the user's Backspace still deletes. Both events come back through the
            // tap as replays, so they are counted in flight like released keys.
            const double now = seconds(base::mainLoop().now());
            // Two events are expected, the press and the release posted below. They are announced
            // before being sent, so that keys typed meanwhile stay behind them.
            gate_->update([now](TapGate::State& state) { state.hold.expect(2, now); });
            uint32_t xKeycode = platform::KeyCodes::xKeycode(kBackspace).value_or(0);
            post({TapGate::HeldKey{kBackspace, xKeycode, true, 0, false, {}},
                TapGate::HeldKey{kBackspace, xKeycode, false, 0, false, {}}});
        }
        break;
    // Needs no step of its own: the release after the switch does the work.
    case Case::releaseHeld:
        break;
    case Case::timeout:
        if (fixes_.tapTimedOut)
            fixes_.tapTimedOut();
        break;
    case Case::replaysLost:
        orvane::Log::warn(kReplaysLostNote);
        owner_.reportProblem(kReplaysLostProblem);
        break;
    case Case::key: {
        const TapKey& key = message.tapKey();
        keyDown(key);
        // Only after `keyDown` has returned, because a correction started there must find the keys
        // behind the Space still held. Released earlier, they would mix with the retyped word.
        if (key.awaitsDecision)
            gate_->update([](TapGate::State& state) { state.hold.decisionMade(); });
        break;
    }
    }
    // Runs after each message that leaves the switch, so that keys held meanwhile go out as soon
    // as nothing needs them to wait.
    gate_->caughtUp();
    releaseHeld(false);
}

void SwitcherEngine::keyDown(const TapKey& key)
{
    namespace M = platform::KeyModifiers;
    auto reset = [this] {
        resetBuffer();
        updateGate();
    };
    if (!canWatchTyping())
        return reset();
    // Typed after a click: the caret's text is the buffer's from now on.
    if (!TapGate::isModifierKey(key.keyCode))
        beforeClick_.reset();
    const auto now = base::mainLoop().now();
    const auto idle = std::chrono::duration<double>(owner_.settings().idleResetSeconds);
    // A long pause ends the old context, but this key is still handled and becomes the first of a
    // new one.
    if (lastKeyTime_ && now - *lastKeyTime_ > idle)
        resetBuffer();
    lastKeyTime_ = now;
    // Shortcuts may move the caret or change the text in ways the buffer cannot follow.
    if (key.modifiers & (M::control | M::command))
        return reset();
    if (std::ranges::find(kResetKeys, key.keyCode) != std::end(kResetKeys)
        || std::ranges::find(kEditingKeys, key.keyCode) != std::end(kEditingKeys))
        return reset();
    if (key.keyCode == kBackspace) {
        // An accent waiting for its letter has put nothing in the buffer yet, so Backspace cancels
        // it and deletes no recorded key.
        if (pendingDead_) {
            pendingDead_.reset();
        } else {
            buffer_.backspace();
            history_.backspace();
            // The corrected text has been changed by hand, so a second press can no longer revert
            // it as a whole.
            lastCorrection_.reset();
            if (warning_ && warning_->isErased(buffer_))
                clearWarning();
        }
        return updateGate();
    }
    const bool special = key.keyCode > kLastPlainKey || key.keyCode < 0 || (key.modifiers & M::option);
    const bool shift = key.modifiers & M::shift;
    InputSources* sources = sources_;
    // Without a stroke the key keeps its text but cannot be mapped to another layout by position.
    // Key code 50 still gets one; 51, or any key with Option, does not.
    const auto stroke = special
        ? std::nullopt
        : std::optional<KeyStroke>(KeyStroke{uint16_t(key.keyCode), shift, key.capsLock});
    if (!key.text.empty()) {
        if (isControlText(key.text))
            return reset();
        ++keysSinceCorrection_;
        if (!pendingDead_) {
            std::optional<std::string> layoutID;
            // Keys without a stroke are simply filed under the current layout; without `sources`
            // the layout stays an empty string.
            if (sources)
                layoutID = stroke ? sources->noteKeystroke(*stroke, key.text) : sources->currentID();
            TypedKey typed(stroke, key.text, layoutID.value_or(""));
            buffer_.append(typed);
            history_.append(std::move(typed));
        } else {
            PendingDead dead = *std::exchange(pendingDead_, std::nullopt);
            std::string composed = key.text;
            // The pair is composed in the layout the dead key was pressed in, even if the layout
            // has changed since. If that gives nothing, the text delivered with the second key is
            // used.
            if (stroke && sources)
                composed = sources->compose(dead.stroke, *stroke, dead.layoutID).value_or(key.text);
            const std::string layoutID = dead.layoutID.value_or("");
            buffer_.appendDeadKeyPair(dead.stroke, stroke, key.keyCode == kSpace, composed, layoutID);
            history_.appendDeadKeyPair(dead.stroke, stroke, key.keyCode == kSpace, composed, layoutID);
        }
        // Both calls come after the append, since the fixes look at a buffer that already ends
        // with the space.
        if (key.awaitsDecision && buffer_.endsWithWhitespace() && autoAllowed() && fixes_.autoCorrect)
            fixes_.autoCorrect();
        if (owner_.settings().autoAction == AutoAction::warn && key.keyCode == kSpace && autoAllowed()
            && buffer_.endsWithWhitespace() && fixes_.warnIfNeeded)
            fixes_.warnIfNeeded();
        return updateGate();
    }
    // A key without text can only be a dead key from here on. A second one in a row, or one whose
    // layout is unknown, makes the screen text uncertain and drops the context.
    if (special || pendingDead_ || !sources)
        return reset();
    auto current = sources->layout(sources->currentID());
    if (!current || !stroke || !current->isDeadKey(*stroke))
        return reset();
    // Kept out of the buffer until the next key shows what the pair produces. The layout is saved
    // with it for that composition.
    pendingDead_ = PendingDead{*stroke, sources->currentID()};
    updateGate();
}

void SwitcherEngine::forgetIfIdle()
{
    // The fix is still working with the typed state; a later check will do this.
    if (fixing_)
        return;
    const auto now = base::mainLoop().now();
    const auto idle = std::chrono::duration<double>(owner_.settings().idleResetSeconds);
    if (lastKeyTime_ && now - *lastKeyTime_ <= idle)
        return;
    // A conversion made after a long pause can still be repeated or retried.
    if ((lastCorrection_ && now - lastCorrection_->time < kRepeatWindow)
        || (lastRefusal_ && now - lastRefusal_->time < kRetryWindow))
        return;
    if (!buffer_.isEmpty() || lastCorrection_)
        resetBuffer();
    // Here the history goes as well, unlike in `resetBuffer`, so no typed keys stay in memory
    // after the idle time.
    history_.reset();
    lastRefusal_.reset();
    owner_.clearLastCorrection();
}

} // namespace lexora
