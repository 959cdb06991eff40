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
constexpr int64_t kResetKeys[]
    = {115, 116, 117, 119, 121, 123, 124, 125, 126, kReturn, kTab, kEscape, kKeypadEnter};
// Keypad and function keys and above: recorded without a stroke.
constexpr int64_t kLastPlainKey = 50;

double seconds(SwitcherEngine::Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

bool isControlText(std::string_view text)
{
    for (char32_t scalar : base::toUtf32(text))
        if (scalar < 0x20 || scalar == 0x7F || (scalar >= 0xF700 && scalar <= 0xF8FF))
            return true;
    return false;
}

} // namespace

SwitcherEngine::SwitcherEngine(Module& module, std::unique_ptr<SwitcherTap> tap, Desktop desktop)
    : module(module)
    , tap_(std::move(tap))
    , desktop_(std::move(desktop))
{
}

SwitcherEngine::~SwitcherEngine()
{
    *alive_ = false;
    if (tap_)
        tap_->stop();
    if (auto* sources = InputSources::shared())
        sources->onChange = nullptr;
}

bool SwitcherEngine::start()
{
    if (auto front = platform::activeWindow().frontApplication())
        frontBundleID = front->id;
    std::weak_ptr<bool> alive = alive_;
    observers_.push_back(platform::activeWindow().onActivation([this, alive] {
        if (!alive.expired())
            activated();
    }));
    // A menu's grab ends secure input as soon as it ends, not at the next poll.
    observers_.push_back(platform::activeWindow().onKeyboardGrab([this, alive] {
        if (!alive.expired())
            module.updateSecureInput();
    }));
    armSecurePoll(false);
    armIdleCheck();
    if (auto* sources = InputSources::shared()) {
        sources->onChange = [this, alive] {
            if (alive.expired())
                return;
            cachedFixer.reset();
            updateGate();
        };
    }
    updateGate();
    SwitcherTap* tap = tap_.get();
    gate->onChange = [tap] { tap->holdChanged(); };
    tap_->lost = [this, alive] {
        if (!alive.expired())
            module.reportProblem(SwitcherModule::kAccessProblem);
    };
    return tap_->start(gate,
        [gate = gate, this, alive](
            const platform::InputEvent& event, double now, std::optional<bool> grabbed) {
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
    firedTimer_ = std::move(secureTimer_);
    secureTimer_ = base::mainLoop().postAfter(
        std::chrono::duration_cast<std::chrono::milliseconds>(kSecureInputPollInterval), [this, alive] {
            if (!alive.expired())
                armSecurePoll(true);
        });
    if (poll)
        module.updateSecureInput();
}

void SwitcherEngine::armIdleCheck()
{
    std::weak_ptr<bool> alive = alive_;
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
    if (tap_)
        tap_->stop();
    observers_.clear();
    secureTimer_.reset();
    idleTimer_.reset();
    if (auto* sources = InputSources::shared())
        sources->onChange = nullptr;
    auto held = gate->update([](TapGate::State& state) {
        state.undoArmed = false;
        state.decideOnSpace = false;
        return state.hold.reset();
    });
    // Nothing the user typed is lost.
    post(held);
    working = false;
    resetBuffer();
    history.reset();
}

void SwitcherEngine::activated()
{
    frontBundleID.reset();
    if (auto front = platform::activeWindow().frontApplication())
        frontBundleID = front->id;
    history.reset();
    if (working)
        interruptFix();
    else
        resetBuffer();
    module.updateSecureInput();
    updateGate();
}

void SwitcherEngine::interruptFix()
{
    // Focus may have moved: the fix's remaining keys would land elsewhere.
    resetPending = true;
    if (fixes.interrupt)
        fixes.interrupt();
}

void SwitcherEngine::resetBuffer()
{
    clearWarning();
    warningDismissed = false;
    buffer.reset();
    lastCorrection.reset();
    pendingDead.reset();
    gate->update([](TapGate::State& state) { state.undoArmed = false; });
}

void SwitcherEngine::clearWarning()
{
    if (!warning)
        return;
    warning.reset();
    if (fixes.hideWarning)
        fixes.hideWarning();
}

bool SwitcherEngine::canWatchTyping() const
{
    if (module.rules().mode(frontBundleID) == AppSwitchMode::off)
        return false;
    if (allowOwnWindows)
        return true;
    return !(desktop_.ownWindowActive && desktop_.ownWindowActive());
}

bool SwitcherEngine::autoAllowed() const
{
    if (!module.settings().autoEnabled)
        return false;
    if (auto until = module.pausedUntil(); until && *until > base::mainLoop().wallNow())
        return false;
    return module.rules().mode(frontBundleID) == AppSwitchMode::full && !module.secureInputOwner();
}

void SwitcherEngine::updateGate()
{
    const bool decide
        = autoAllowed() && module.settings().autoAction == AutoAction::correct && canWatchTyping();
    const bool secure = module.secureInputOwner().has_value();
    gate->update([&](TapGate::State& state) {
        state.decideOnSpace = decide;
        state.secure = secure;
    });
}

std::vector<TapGate::HeldKey> SwitcherEngine::takeHeld(bool force)
{
    return gate->takeHeld(force, seconds(base::mainLoop().now()));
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
        if (!(fixes.pointerOnWarning && fixes.pointerOnWarning())) {
            if (working)
                interruptFix();
            else
                resetBuffer();
        }
        break;
    case Case::otherLexoraInput:
        if (!working)
            resetBuffer();
        break;
    case Case::undo:
        if (fixes.undoLast && fixes.undoLast(module.settings().learnFromUndo, message.reachedApplication()))
            break;
        if (message.reachedApplication()) {
            // Refused, and the application has the Backspace already: an ordinary key then.
            receive(TapMessage::key(TapKey{kBackspace, 0, false, {}, false, true, false}));
        } else {
            // Refused: the user's Backspace still deletes. Both events come back through the
            // tap as replays, so they are counted in flight like released keys.
            const double now = seconds(base::mainLoop().now());
            gate->update([now](TapGate::State& state) {
                state.hold.replaysInFlight += 2;
                state.hold.lastRelease = now;
            });
            uint32_t xKeycode = platform::KeyCodes::xKeycode(kBackspace).value_or(0);
            post({TapGate::HeldKey{kBackspace, xKeycode, true, 0, false, {}},
                TapGate::HeldKey{kBackspace, xKeycode, false, 0, false, {}}});
        }
        break;
    case Case::releaseHeld:
        break;
    case Case::timeout:
        if (fixes.tapTimedOut)
            fixes.tapTimedOut();
        break;
    case Case::replaysLost:
        orvane::Log::warn(kReplaysLostNote);
        module.reportProblem(kReplaysLostProblem);
        break;
    case Case::key: {
        const TapKey& key = message.tapKey();
        if (key.isHardware && onHardwareKey)
            onHardwareKey();
        keyDown(key);
        if (key.awaitsDecision)
            gate->update([](TapGate::State& state) { state.hold.decisionMade(); });
        break;
    }
    }
    gate->caughtUp();
    post(takeHeld(false));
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
    const auto now = base::mainLoop().now();
    const auto idle = std::chrono::duration<double>(module.settings().idleResetSeconds);
    if (lastKeyTime && now - *lastKeyTime > idle)
        resetBuffer();
    lastKeyTime = now;
    if (key.modifiers & (M::control | M::command))
        return reset();
    if (std::find(std::begin(kResetKeys), std::end(kResetKeys), key.keyCode) != std::end(kResetKeys))
        return reset();
    if (key.keyCode == kBackspace) {
        if (pendingDead) {
            pendingDead.reset();
        } else {
            buffer.backspace();
            history.backspace();
            lastCorrection.reset();
            if (warning && warning->isErased(buffer))
                clearWarning();
        }
        return updateGate();
    }
    const bool special = key.keyCode > kLastPlainKey || key.keyCode < 0 || (key.modifiers & M::option);
    const bool shift = key.modifiers & M::shift;
    InputSources* sources = InputSources::shared();
    const auto stroke = special
        ? std::nullopt
        : std::optional<KeyStroke>(KeyStroke{uint16_t(key.keyCode), shift, key.capsLock});
    if (!key.text.empty()) {
        if (isControlText(key.text))
            return reset();
        ++keysSinceCorrection;
        if (!pendingDead) {
            std::optional<std::string> layoutID;
            if (sources)
                layoutID = stroke ? sources->noteKeystroke(*stroke, key.text) : sources->currentID();
            TypedKey typed(stroke, key.text, layoutID.value_or(""));
            buffer.append(typed);
            history.append(std::move(typed));
        } else {
            PendingDead dead = *std::exchange(pendingDead, std::nullopt);
            std::string composed = key.text;
            if (stroke && sources)
                composed = sources->compose(dead.stroke, *stroke, dead.layoutID).value_or(key.text);
            const std::string layoutID = dead.layoutID.value_or("");
            buffer.appendDeadKeyPair(dead.stroke, stroke, key.keyCode == kSpace, composed, layoutID);
            history.appendDeadKeyPair(dead.stroke, stroke, key.keyCode == kSpace, composed, layoutID);
        }
        if (key.awaitsDecision && buffer.endsWithWhitespace() && autoAllowed() && fixes.autoCorrect)
            fixes.autoCorrect();
        if (module.settings().autoAction == AutoAction::warn && key.keyCode == kSpace && autoAllowed()
            && buffer.endsWithWhitespace() && fixes.warnIfNeeded)
            fixes.warnIfNeeded();
        return updateGate();
    }
    if (special || pendingDead || !sources)
        return reset();
    auto current = sources->layout(sources->currentID());
    if (!current || !stroke || !current->isDeadKey(*stroke))
        return reset();
    pendingDead = PendingDead{*stroke, sources->currentID()};
    updateGate();
}

void SwitcherEngine::forgetIfIdle()
{
    if (working)
        return;
    const auto now = base::mainLoop().now();
    const auto idle = std::chrono::duration<double>(module.settings().idleResetSeconds);
    if (lastKeyTime && now - *lastKeyTime <= idle)
        return;
    // A conversion made after a long pause can still be repeated or retried.
    if ((lastCorrection && now - lastCorrection->time < kRepeatWindow)
        || (lastRefusal && now - lastRefusal->time < kRetryWindow))
        return;
    if (!buffer.isEmpty() || lastCorrection)
        resetBuffer();
    history.reset();
    lastRefusal.reset();
    module.clearLastCorrection();
}

} // namespace lexora
