#include "app/switcher/TapGate.h"

#include "platform/events/InputEvent.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyModifiers.h"

#include <algorithm>
#include <set>
#include <utility>

namespace lexora {
namespace {

// Canonical positions of the modifier keys: Command (Ctrl), Shift, Caps Lock, Option (Alt),
// Control (Super) and Fn, left and right.
using namespace KeyPositions;
constexpr int64_t kCommandKeys[] = {kCommand, kRightCommand};
constexpr int64_t kShiftKeys[] = {kShift, kRightShift};
constexpr int64_t kOptionKeys[] = {kOption, kRightOption};
constexpr int64_t kControlKeys[] = {kControl, kRightControl};

// Which physical key: the X key code where there is one, else the canonical position.
int64_t identity(const TapGate::HeldKey& key)
{
    return key.xKeycode != 0 ? int64_t(key.xKeycode) : (int64_t(1) << 32) + key.keyCode;
}

// A played key's name in the hold gate: its X key event.
uint64_t replayName(uint32_t xKeycode, bool down) { return (uint64_t(xKeycode) << 1 | (down ? 1 : 0)) + 1; }

template <size_t N> bool among(const int64_t (&keys)[N], int64_t keyCode)
{
    return std::find(std::begin(keys), std::end(keys), keyCode) != std::end(keys);
}

} // namespace

bool TapGate::isModifierKey(int64_t keyCode)
{
    return among(kCommandKeys, keyCode) || among(kShiftKeys, keyCode) || among(kOptionKeys, keyCode)
        || among(kControlKeys, keyCode) || keyCode == kCapsLock || keyCode == kFn;
}

uint32_t TapGate::modifiersOf(const std::vector<int64_t>& heldKeys)
{
    namespace M = platform::KeyModifiers;
    uint32_t modifiers = 0;
    for (int64_t key : heldKeys) {
        if (among(kCommandKeys, key))
            modifiers |= M::command;
        else if (among(kShiftKeys, key))
            modifiers |= M::shift;
        else if (among(kOptionKeys, key))
            modifiers |= M::option;
        else if (among(kControlKeys, key))
            modifiers |= M::control;
    }
    return modifiers;
}

bool TapGate::takePassedDown(uint32_t xKeycode)
{
    if (xKeycode == 0 || xKeycode >= passedDown_.size() || !passedDown_[xKeycode])
        return false;
    passedDown_[xKeycode] = false;
    return true;
}

void TapGate::upBeforeRepeat(const HeldKey& key)
{
    if (!key.isDown)
        return;
    auto& held = state_.hold.held;
    const auto last = std::find_if(
        held.rbegin(), held.rend(), [&](const HeldKey& k) { return identity(k) == identity(key); });
    if (last == held.rend() || !last->isDown)
        return;
    HeldKey up = key;
    up.isDown = false;
    up.text.clear();
    held.push_back(std::move(up));
}

bool TapGate::holdModifierAround(const HeldKey& up)
{
    const uint32_t modifier = modifiersOf({up.keyCode});
    auto& held = state_.hold.held;
    // Keys behind a held press or release of it are played with that one already.
    const auto last = std::find_if(
        held.rbegin(), held.rend(), [&](const HeldKey& key) { return identity(key) == identity(up); });
    const auto first = std::find_if(
        last.base(), held.end(), [&](const HeldKey& key) { return (key.modifiers & modifier) != 0; });
    if (modifier == 0 || first == held.end())
        return false;
    HeldKey down = up;
    down.isDown = true;
    down.text.clear();
    down.heldAt = first->heldAt;
    down.followsClick = first->followsClick;
    // Ahead of a held replay's place, it joins the replays ahead of the fresh keys.
    if (first - held.begin() < static_cast<std::ptrdiff_t>(state_.hold.replaysHeld))
        ++state_.hold.replaysHeld;
    held.insert(first, std::move(down));
    held.push_back(up);
    return true;
}

void TapGate::releaseUpNow(HeldKey key, double now)
{
    key.isDown = false;
    key.text.clear();
    key.heldAt = now;
    releaseNow_.push_back(std::move(key));
    state_.hold.expect(1, now);
}

void TapGate::startWork(std::chrono::milliseconds patience)
{
    update([patience](State& state) {
        state.hold.working = true;
        ++state.works;
        state.fixDeadline = kFixDeadline + std::chrono::duration<double>(patience).count();
    });
}

void TapGate::renewWork(double now)
{
    update([now](State& state) {
        if (!state.hold.working)
            return;
        for (HeldKey& key : state.hold.held)
            key.heldAt = std::max(key.heldAt, now);
    });
}

void TapGate::endWork(double now)
{
    update([now](State& state) {
        auto& hold = state.hold;
        hold.working = false;
        state.fixDeadline = kFixDeadline;
        if (!hold.replaysLost)
            hold.suspended = false;
        for (HeldKey& key : hold.held)
            key.heldAt = std::max(key.heldAt, now);
    });
}

void TapGate::releaseKeysHeldDown(double now)
{
    {
        std::lock_guard lock(mutex_);
        liftedForFix_.clear();
        leftToPress_.clear();
        for (int64_t key : state_.userKeysDown) {
            if (key >= int64_t(passedDown_.size()) || !takePassedDown(uint32_t(key)))
                continue;
            HeldKey up;
            up.xKeycode = uint32_t(key);
            up.keyCode = platform::KeyCodes::fromXKeycode(up.xKeycode).value_or(-1);
            releaseUpNow(std::move(up), now);
            liftedForFix_.push_back(key);
        }
        // A key the user let go of while its press was being played again: the press reached
        // the application, the release waits behind the keys held since. The fix's own press of
        // it (the word's Space) would find it down there and be lost: it comes up first.
        auto& held = state_.hold.held;
        for (size_t i = state_.hold.replaysHeld; i < held.size();) {
            const HeldKey& up = held[i];
            const bool pairedHere = std::any_of(held.begin(), held.begin() + std::ptrdiff_t(i),
                [&](const HeldKey& key) { return identity(key) == identity(up); });
            if (up.isDown || isModifierKey(up.keyCode) || pairedHere || !takePassedDown(up.xKeycode)) {
                ++i;
                continue;
            }
            HeldKey key = up;
            held.erase(held.begin() + std::ptrdiff_t(i));
            releaseUpNow(std::move(key), now);
        }
    }
    changed_.emit();
}

std::vector<TapGate::HeldKey> TapGate::pressKeysStillHeld(double now)
{
    std::vector<HeldKey> out;
    {
        std::lock_guard lock(mutex_);
        for (int64_t key : std::exchange(liftedForFix_, {})) {
            const bool stillHeld = std::find(state_.userKeysDown.begin(), state_.userKeysDown.end(), key)
                != state_.userKeysDown.end();
            // Any other key pressed again would type once more what it typed before the fix (the
            // Backspace that undid a fix would erase a second character).
            const bool owesText = std::erase(leftToPress_, key) > 0;
            if (!owesText)
                continue;
            pressedForText_[size_t(key)] = true;
            HeldKey down;
            down.xKeycode = uint32_t(key);
            down.keyCode = platform::KeyCodes::fromXKeycode(down.xKeycode).value_or(-1);
            down.isDown = true;
            down.heldAt = now;
            out.push_back(down);
            state_.hold.expect(1, now);
            if (!stillHeld) {
                down.isDown = false;
                out.push_back(std::move(down));
                state_.hold.expect(1, now);
            }
        }
        leftToPress_.clear();
    }
    changed_.emit();
    return out;
}

bool TapGate::leaveToPressAgain(int64_t keyCode)
{
    const auto xKeycode = platform::KeyCodes::xKeycode(keyCode);
    if (!xKeycode)
        return false;
    const int64_t key = *xKeycode;
    std::lock_guard lock(mutex_);
    const auto& down = state_.userKeysDown;
    if (std::find(liftedForFix_.begin(), liftedForFix_.end(), key) == liftedForFix_.end()
        || std::find(down.begin(), down.end(), key) == down.end())
        return false;
    leftToPress_.push_back(key);
    return true;
}

void TapGate::heldFollowTheLayout()
{
    std::lock_guard lock(mutex_);
    for (HeldKey& key : state_.hold.held)
        key.group.reset();
}

bool TapGate::canRelease() const
{
    const auto& hold = state_.hold;
    return !hold.working && hold.pendingDecisions <= 0 && hold.replaysInFlight == 0 && !hold.held.empty();
}

bool TapGate::wantsHold() const
{
    std::lock_guard lock(mutex_);
    const auto& hold = state_.hold;
    if (state_.secure)
        return false;
    // Keys a grab kept wait for their deadline even once holding is off: the grab lasts until they
    // go, or keys typed after them would reach the application first.
    if (!hold.held.empty())
        return true;
    if (hold.suspended)
        return false;
    // An armed undo needs no grab: a Backspace that reaches the application is followed by the undo.
    return hold.working || hold.pendingDecisions > 0 || hold.replaysInFlight > 0;
}

std::optional<uint64_t> TapGate::runningWork() const
{
    std::lock_guard lock(mutex_);
    return state_.hold.working ? std::optional(state_.works) : std::nullopt;
}

bool TapGate::filter(
    const platform::InputEvent& event, double now, const Send& send, std::optional<bool> grabbed)
{
    using Kind = platform::InputEvent::Kind;
    using platform::EventMark;
    if (event.mark == EventMark::switcherTyping)
        return false;
    if (event.kind == Kind::buttonDown) {
        {
            std::lock_guard lock(mutex_);
            state_.clickInHold = true;
        }
        send(TapMessage::mouseDown());
        return false;
    }
    const bool isDown = event.kind == Kind::keyDown;
    if (event.mark == EventMark::ownInput) {
        if (isDown)
            send(TapMessage::otherLexoraInput());
        return false;
    }
    const bool isReplay = event.mark == EventMark::replay;
    const bool isModifier = isModifierKey(event.keyCode);
    // Built before the lock: the lock guards only the state steps.
    HeldKey copy{
        event.keyCode, event.xKeycode, isDown, modifiersOf(event.heldKeys), event.capsLock, event.text, now};
    copy.group = event.group;

    bool held = false, newlyLost = false, release = false, undo = false, awaitsDecision = false,
         report = false;
    {
        std::lock_guard lock(mutex_);
        auto& hold = state_.hold;
        // The grab may outlast the hold a moment: a key it kept still follows the click.
        if (hold.isQuiet() && grabbed != true)
            state_.clickInHold = false;
        // A replay held again was typed before the click: it went out ahead of the keys after it.
        copy.followsClick = state_.clickInHold && !isReplay;
        if (event.mark == EventMark::none && !isModifier) {
            auto& down = state_.userKeysDown;
            std::erase(down, identity(copy));
            if (isDown)
                down.push_back(identity(copy));
        }
        const bool wasLost = hold.replaysLost;
        // The application saw this key go down: its key-up goes back at once, never behind held
        // keys, or the key looks held while a fix types (and the fix's own press of it repeats).
        // Held down longer, the key repeats: its first repeat reached the application all the
        // same, as the key was down there, so the key comes up for the application with it; the
        // later repeats are held as presses of their own, and the user's key-up behind them.
        const bool passedUp = grabbed == true && takePassedDown(event.xKeycode);
        const bool passedRepeat = passedUp && isDown;
        if (passedUp && !(isModifier && !isDown && holdModifierAround(copy)))
            releaseUpNow(copy, now);
        held = !passedUp
            && hold.admit(
                isReplay, now,
                [&] {
                    upBeforeRepeat(copy);
                    return std::optional<HeldKey>(copy);
                },
                isReplay ? replayName(event.xKeycode, isDown) : 0);
        // The window system already let this key through: holding it would type it twice; a
        // played key-up went after its key-down already, holding it would put it behind later keys.
        if (held && (grabbed == false || (isReplay && !isDown))) {
            hold.takeBack(isReplay);
            held = false;
        }
        newlyLost = !wasLost && hold.replaysLost;
        if (!held && isDown && !isReplay && event.keyCode == kBackspace && state_.undoArmed
            && !state_.secure) {
            state_.undoArmed = false;
            undo = true;
        } else if (passedUp && !isDown) {
            held = true;
        } else if (!held && grabbed == true && !passedRepeat) {
            // The grab kept it from the application; it comes back as a replay.
            upBeforeRepeat(copy);
            hold.held.push_back(copy);
            held = true;
        } else if (!held && isReplay && isDown && grabbed != true && event.xKeycode < pressedForText_.size()
            && pressedForText_.test(event.xKeycode)) {
            // The fix left this key's text to this press: the buffer has it, and the fix's undo
            // stays armed.
            pressedForText_.reset(event.xKeycode);
        } else if (!held && isDown && !isModifier && !state_.secure) {
            state_.undoArmed = false;
            if (event.keyCode == kSpace && state_.decideOnSpace) {
                hold.awaitDecision();
                awaitsDecision = true;
            }
            report = true;
        }
        // A key typed after the fix, held until it is played again, ends the undo: a Backspace
        // behind it is meant for it.
        if (held && isDown && !isModifier && !isReplay && !undo)
            state_.undoArmed = false;
        if (grabbed.has_value() && !held && !passedRepeat && event.xKeycode < passedDown_.size())
            passedDown_[event.xKeycode] = isDown;
        release = canRelease();
    }
    if (undo)
        send(TapMessage::undo(grabbed == false));
    if (report) {
        TapKey key{event.keyCode, copy.modifiers, event.capsLock, event.text, isReplay,
            event.mark == EventMark::none, awaitsDecision};
        send(TapMessage::key(std::move(key)));
    }
    if (newlyLost)
        send(TapMessage::replaysLost());
    if (release)
        send(TapMessage::releaseHeld());
    return held || undo;
}

std::optional<double> TapGate::nextDeadline() const
{
    std::lock_guard lock(mutex_);
    if (!releaseNow_.empty())
        return 0.0;
    // The hand-over wakes the tap as it ends.
    if (state_.hold.held.empty() || handingOver_)
        return std::nullopt;
    return state_.hold.held.front().heldAt + (state_.hold.working ? state_.fixDeadline : kDecisionDeadline);
}

std::vector<TapGate::HeldKey> TapGate::overdue(double now)
{
    std::lock_guard lock(mutex_);
    auto& hold = state_.hold;
    // Key-ups of keys the application saw go down: they already count as replays in flight.
    std::vector<HeldKey> out = std::exchange(releaseNow_, {});
    if (hold.held.empty() || handingOver_
        || now < hold.held.front().heldAt + (hold.working ? state_.fixDeadline : kDecisionDeadline))
        return out;
    hold.suspended = true;
    state_.overdue = true;
    for (HeldKey& key : hold.release(now))
        out.push_back(std::move(key));
    return out;
}

void TapGate::sent(size_t count, double now)
{
    std::lock_guard lock(mutex_);
    state_.hold.sent(int(count), now);
}

void TapGate::sent(uint32_t xKeycode, bool down, double now)
{
    std::lock_guard lock(mutex_);
    state_.hold.sentOne(replayName(xKeycode, down), now);
}

bool TapGate::dropped(size_t count)
{
    std::lock_guard lock(mutex_);
    state_.hold.dropped(int(count));
    return canRelease();
}

void TapGate::caughtUp()
{
    std::lock_guard lock(mutex_);
    auto& hold = state_.hold;
    if (state_.overdue && !hold.working && hold.pendingDecisions <= 0) {
        state_.overdue = false;
        hold.suspended = hold.replaysLost;
    }
}

std::vector<TapGate::HeldKey> TapGate::takeHeld(bool force, double now)
{
    std::vector<HeldKey> out;
    {
        std::lock_guard lock(mutex_);
        out = takeHeldLocked(force, now);
    }
    changed_.emit();
    return out;
}

void TapGate::handOverHeld(bool force, double now, const Play& play)
{
    std::vector<HeldKey> keys;
    {
        std::lock_guard lock(mutex_);
        keys = takeHeldLocked(force, now);
        handingOver_ = !keys.empty();
    }
    if (!keys.empty()) {
        play(keys);
        std::lock_guard lock(mutex_);
        handingOver_ = false;
    }
    changed_.emit();
}

std::vector<TapGate::HeldKey> TapGate::takeHeldLocked(bool force, double now)
{
    auto& hold = state_.hold;
    if (!force
        && (hold.working || hold.pendingDecisions > 0 || hold.replaysInFlight != 0 || hold.held.empty()))
        return {};
    if (force || !state_.decideOnSpace)
        return hold.release(now);
    std::vector<HeldKey> out
        = hold.release(now, [](const HeldKey& key) { return key.isDown && key.keyCode == kSpace; });
    // A key-down without its key-up repeats on X11: the key-ups of the keys this batch pressed go
    // with it.
    std::set<int64_t> down;
    for (const HeldKey& key : out) {
        if (key.isDown)
            down.insert(identity(key));
        else
            down.erase(identity(key));
    }
    for (auto it = hold.held.begin(); it != hold.held.end() && !down.empty();) {
        if (!it->isDown && down.erase(identity(*it))) {
            out.push_back(std::move(*it));
            it = hold.held.erase(it);
            hold.expect(1, now);
        } else {
            if (it->isDown)
                down.erase(identity(*it)); // pressed again: the next key-up is that press's
            ++it;
        }
    }
    return out;
}

} // namespace lexora
