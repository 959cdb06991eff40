/*
 * Turns text and editing requests into a list of steps and plays them one at a time. `type`,
 * `backspace` and `selectBackward` build the list, `run` stores it and lifts the user's modifiers,
 * and `next` sends steps until it must wait for a delay or a paste, whose callback calls it again.
 * There is a single list, position and `done`, so one operation should finish or be cancelled
 * before another starts.
 */
#include "app/switcher/SwitcherTyper.h"

#include "platform/input_sources/XkbKeyboardSources.h"

#include "base/Text.h"
#include "core/layout/KeyPositions.h"
#include "platform/keys/KeyModifiers.h"

#include <chrono>
#include <utility>

namespace lexora {
namespace {

using namespace KeyPositions;
constexpr auto kMark = platform::EventMark::switcherTyping;

// Bit 0 of the level is Shift and bit 1 is AltGr: level 0 needs neither, level 2 AltGr alone,
// level 3 both.
uint32_t modifiersOf(uint32_t level)
{
    return (level & 1 ? platform::KeyModifiers::shift : 0)
        | (level & 2 ? platform::KeyModifiers::altGraph : 0);
}

} // namespace

SwitcherTyper::SwitcherTyper(platform::KeySender& sender, Services services)
    : sender_(sender)
    , services_(std::move(services))
{
}

SwitcherTyper::~SwitcherTyper() { *alive_ = false; }

// Sends at once, outside the step list, and keeps the lifted modifiers in a local so that
// `lifted_` of a run is untouched.
void SwitcherTyper::press(int64_t keyCode, uint32_t modifiers)
{
    auto lifted = sender_.liftModifiers(kMark);
    sender_.press(keyCode, modifiers, kMark);
    sender_.restoreModifiers(lifted, kMark);
}

void SwitcherTyper::backspace(int times, int delayMs, std::function<void()> done)
{
    // A negative count is raised to 0 before the cast, which would otherwise make it a huge size;
    // with no steps `done` is called at once.
    run(std::vector<Step>(size_t(std::max(times, 0)), Step::key(kBackspace)), delayMs, std::move(done));
}

void SwitcherTyper::selectBackward(int count, int delayMs, std::function<void()> done)
{
    run(std::vector<Step>(size_t(std::max(count, 0)), Step::key(kLeftArrow, platform::KeyModifiers::shift)),
        delayMs, std::move(done));
}

void SwitcherTyper::type(const std::string& text, int delayMs, std::function<void()> done)
{
    // Group and Caps Lock are read once, before any key goes out; from here `group` follows the
    // layout the queued steps will have set. With user group 0 and a second character found only
    // in group 1, that step carries group 1 and a final step locks 0 again.
    const uint32_t userGroup = services_.currentGroup();
    const bool capsLock = services_.capsLock();
    uint32_t group = userGroup;
    std::vector<Step> steps;
    for (std::string_view character : base::graphemes(text)) {
        if (character == "\r\n" || character == "\r" || character == "\n") {
            steps.push_back(Step::key(kReturn));
            continue;
        }
        if (character == "\t") {
            steps.push_back(Step::key(kTab));
            continue;
        }
        auto location = services_.locate(std::string(character), group);
        if (!location) {
            steps.push_back(Step::paste(character));
            continue;
        }
        // With Caps Lock on, "a" at level 0 gains Shift and "A" at level 1 loses it. Levels 2 and
        // up are left as located.
        Step step = Step::key(location->keyCode, modifiersOf(location->level));
        // Caps Lock turns a letter's case over; Shift turns it back.
        if (capsLock && location->level < 2 && base::isLetter(character))
            step.modifiers ^= platform::KeyModifiers::shift;
        if (location->group != group)
            step.group = group = location->group;
        steps.push_back(step);
    }
    // The user's layout comes back once the text is typed.
    if (group != userGroup)
        steps.push_back(Step::lock(userGroup));
    run(std::move(steps), delayMs, std::move(done));
}

void SwitcherTyper::cancel()
{
    timer_.reset();
    std::optional<uint32_t> restore;
    // Key steps may carry a group too, so the closing lock step is told apart by having neither a
    // key nor text. It must be found before the list is cleared.
    for (size_t i = position_; i < steps_.size(); ++i)
        if (steps_[i].group && steps_[i].keyCode < 0 && steps_[i].pasted.empty())
            restore = steps_[i].group;
    if (restore)
        sender_.lockGroup(*restore);
    steps_.clear();
    position_ = 0;
    // The user's modifiers come back as at the run's normal end.
    sender_.restoreModifiers(std::exchange(lifted_, {}), kMark);
    // Posted rather than called, so the caller of `cancel` is not re-entered by its own callback.
    if (auto done = std::exchange(done_, nullptr))
        base::mainLoop().post(std::move(done));
}

void SwitcherTyper::run(std::vector<Step> steps, int delayMs, std::function<void()> done)
{
    steps_ = std::move(steps);
    position_ = 0;
    delayMs_ = delayMs;
    done_ = std::move(done);
    // The user's modifiers would change what the keys type: up for the run, and back afterwards
    // only where the user still holds them.
    if (!steps_.empty()) {
        sender_.takeKeyboard();
        lifted_ = sender_.liftModifiers(kMark);
    }
    next();
}

void SwitcherTyper::next()
{
    while (position_ < steps_.size()) {
        // The step is copied and the position moved on first, because a paste callback may
        // re-enter `next` or the list may be replaced.
        const Step step = steps_[position_++];
        if (step.group)
            sender_.lockGroup(*step.group);
        if (!step.pasted.empty()) {
            // `alive_` is the only lasting owner, so the weak pointer expires with this object and
            // a late paste callback does nothing.
            std::weak_ptr<bool> alive = alive_;
            services_.paste(step.pasted, [this, alive] {
                if (!alive.expired())
                    next();
            });
            return;
        }
        // A lock step has no key, so it takes no delay.
        if (step.keyCode < 0)
            continue;
        sender_.press(step.keyCode, step.modifiers, kMark);
        if (delayMs_ >= 1) {
            timer_ = base::mainLoop().postAfter(std::chrono::milliseconds(delayMs_), [this] {
                // The fired timer is set aside because its callback is still running, and `next`
                // may assign a new one to `timer_`, destroying the old in mid-call.
                firedTimer_ = std::move(timer_);
                next();
            });
            return;
        }
    }
    sender_.restoreModifiers(std::exchange(lifted_, {}), kMark);
    // `done_` is emptied before the call, so a callback that starts another run does not have its
    // new `done` wiped.
    if (auto done = std::exchange(done_, nullptr))
        done();
}

SwitcherTyper::Services SwitcherTyper::Services::onKeyboard(platform::XkbKeyboardSources* keyboard,
    std::function<void(const std::string& text, std::function<void()> done)> paste)
{
    Services services;
    services.locate = [keyboard](const std::string& character, uint32_t group) {
        // Without a keyboard no character is located, so `type` pastes them and, with group fixed
        // at 0, never queues a layout switch.
        return keyboard ? keyboard->locate(character, group) : std::nullopt;
    };
    services.currentGroup = [keyboard] { return keyboard ? keyboard->currentGroup() : 0u; };
    services.capsLock = [keyboard] { return keyboard && keyboard->capsLock(); };
    services.paste = std::move(paste);
    return services;
}

} // namespace lexora
