#include "app/switcher/FixRunner.h"

#include "app/switcher/InputSources.h"
#include "app/switcher/SwitcherEngine.h"
#include "app/switcher/SwitcherHUD.h"
#include "app/switcher/SwitcherSounds.h"
#include "app/switcher/SwitcherTyper.h"
#include "app/textio/Clipboard.h"
#include "app/textio/FocusedText.h"
#include "base/LogSink.h"
#include "base/MainLoop.h"
#include "base/Text.h"
#include "base/TextTrim.h"
#include <algorithm>

namespace lexora {
namespace {

std::string joined(std::span<const TypedKey> keys)
{
    std::string text;
    for (const TypedKey& key : keys)
        text += key.text;
    return text;
}

// The last whitespace-separated word: what learning counts.
std::string lastWord(std::string_view text)
{
    const auto end = text.find_last_not_of(" \t\r\n");
    if (end == std::string_view::npos)
        return {};
    const auto start = text.find_last_of(" \t\r\n", end);
    return std::string(text.substr(start == std::string_view::npos ? 0 : start + 1,
        end - (start == std::string_view::npos ? 0 : start + 1) + 1));
}

} // namespace

FixRunner::Services FixRunner::defaultServices()
{
    Services services;
    services.focusedText = [] { return FocusedText::current(FocusedText::kSwitcherTimeout); };
    services.paste
        = [](const std::string& text, Done done) { Clipboard::paste(text, std::nullopt, std::move(done)); };
    services.showNotice = [](const std::string& text) { SwitcherHUD::show(text); };
    return services;
}

FixRunner::FixRunner(SwitcherEngine& engine, Services services)
    : engine_(engine)
    , services_(std::move(services))
{
}

FixRunner::~FixRunner() { *alive_ = false; }

void FixRunner::after(std::chrono::milliseconds delay, Done fn)
{
    std::weak_ptr<bool> alive = alive_;
    pause_ = base::mainLoop().postAfter(delay, [this, alive, fn = std::move(fn)] {
        if (alive.expired())
            return;
        firedPause_ = std::move(pause_);
        fn();
    });
}

bool FixRunner::run(Work work, std::chrono::milliseconds patience)
{
    // Two fixes typing at once would interleave their keys in the text.
    if (working_)
        return false;
    working_ = true;
    interrupted_ = false;
    engine_.fixStarted(patience);
    // Its keys go to the window the text was typed in, wherever the focus goes meanwhile; a fix
    // whose window has lost the focus already types nothing.
    if (services_.typer && !services_.typer->pinFocus(engine_.holdFocus()))
        interrupted_ = resetPending_ = true;
    ++workToken_;
    patience_ = patience;
    watchdogFired_ = false;
    armWatchdog();
    const int token = workToken_;
    std::weak_ptr<bool> alive = alive_;
    auto finished = std::make_shared<bool>(false);
    work([this, alive, token, finished] {
        if (alive.expired() || std::exchange(*finished, true))
            return;
        finish(token);
    });
    return true;
}

void FixRunner::armWatchdog()
{
    const int token = workToken_;
    std::weak_ptr<bool> alive = alive_;
    watchdog_ = base::mainLoop().postAfter(
        std::chrono::duration_cast<std::chrono::milliseconds>(kWatchdog) + patience_, [this, alive, token] {
            if (!alive.expired())
                watchdog(token);
        });
}

void FixRunner::goesOn()
{
    // Once the watchdog let the keys go, they stay free.
    if (!working_ || watchdogFired_)
        return;
    armWatchdog();
    engine_.fixGoesOn();
}

void FixRunner::watchdog(int token)
{
    if (!working_ || workToken_ != token)
        return;
    // The fix goes on; the user's keys no longer wait for it.
    watchdogFired_ = true;
    engine_.stopHoldingForFix();
}

void FixRunner::finish(int token)
{
    if (workToken_ == token)
        watchdog_.reset();
    working_ = false;
    interrupted_ = false;
    lastEnd_ = base::mainLoop().now();
    // What follows the fix (a held key pressed again, keys held meanwhile) is played over the
    // input thread's own connection, and must not overtake the fix's last keys.
    if (services_.typer) {
        services_.typer->settle();
        services_.typer->unpinFocus();
    }
    engine_.fixEnded(std::exchange(resetPending_, false));
}

void FixRunner::interrupt()
{
    if (!working_ || interrupted_)
        return;
    interrupted_ = true;
    resetPending_ = true;
}

// One replacement under way: what it replaces, and the field it checks, looked up once.
struct FixRunner::Replacement {
    KeyRange range;
    std::vector<TypedKey> with;
    std::optional<KeyLayout> target;
    bool verify = false;
    std::function<void(bool)> done;
    int erased = 0;
    bool lookedUp = false;
    std::optional<FocusedText> field;
    std::chrono::steady_clock::time_point catchUpUntil;
};

void FixRunner::replace(KeyRange range, std::vector<TypedKey> with, std::optional<KeyLayout> target,
    bool verify, std::function<void(bool)> done, int erased)
{
    auto job = std::make_shared<Replacement>();
    job->range = range;
    job->with = std::move(with);
    job->target = std::move(target);
    job->verify = verify;
    job->done = std::move(done);
    job->erased = erased;
    // On the next turn of the main loop: the caller's own state settles first.
    after(std::chrono::milliseconds(0), [this, job] { check(job); });
}

void FixRunner::check(const std::shared_ptr<Replacement>& job)
{
    const TypedBuffer& buffer = engine_.buffer();
    const KeyRange range = job->range;
    if (interrupted_ || buffer.keys.size() < range.upperBound || resetPending_ || !services_.typer)
        return job->done(false);
    const std::string expected = buffer.screenText(range.lowerBound);
    if (!std::exchange(job->lookedUp, true)) {
        job->field = services_.focusedText ? services_.focusedText() : std::nullopt;
        job->catchUpUntil = base::mainLoop().now() + kFieldCatchUp;
    }

    // An application that shows no text is fixed unchecked.
    if (const auto& focused = job->field) {
        if (focused->isSecure()) {
            resetPending_ = true;
            return job->done(false);
        }
        if (job->verify) {
            auto before = focused->textBeforeCaret(int64_t(base::utf16Length(expected)) + 2);
            if (before && !before->empty() && !TypedBuffer::screenMatches(*before, expected)) {
                // The application has the keys but may not have shown them yet, some of the word or
                // none of it on a busy machine: no reason to refuse before the bound.
                if (base::mainLoop().now() < job->catchUpUntil)
                    return after(kFieldPoll, [this, job] { check(job); });
                base::log(base::LogLevel::warning, kMismatchNote);
                resetPending_ = true;
                return job->done(false);
            }
        }
    }

    const int erase = std::max(0, buffer.screenLength(range.lowerBound) - job->erased);
    const auto tailKeys = buffer.keysIn({range.upperBound, buffer.keys.size()});
    const int delay = engine_.owner().settings().keyDelayMs;
    const std::string text = joined(job->with) + joined(tailKeys);
    // A Space still held after the word comes up for the fix and goes down again after it,
    // typing its space then.
    std::optional<TypedKey> lastOfTail;
    if (!tailKeys.empty() && tailKeys.back().stroke && tailKeys.back().isWhitespace())
        lastOfTail = tailKeys.back();
    // Once it has erased, the fix types its text whatever happens: a click or another window
    // taking the focus leaves the text whole, as the keys stay in their window.
    auto typeNow = [this, job, text, lastOfTail] {
        selectLayout(job->target, [this, job, text, lastOfTail] {
            std::string typed = text;
            if (lastOfTail && engine_.leaveToPressAgain(lastOfTail->stroke->keyCode))
                typed.resize(typed.size() - lastOfTail->text.size());
            type(typed, job->target, [this, job] {
                if (engine_.buffer().keys.size() < job->range.upperBound)
                    return job->done(false);
                engine_.retyped(job->range, job->with);
                job->done(true);
            });
        });
    };
    std::weak_ptr<bool> alive = alive_;
    whenReplaysLanded(base::mainLoop().now() + kReplaysWait, [this, alive, job, erase, delay, typeNow] {
        // A click the user made before the fix types has been told first; one after it waits in
        // the window system until the fix ends.
        engine_.afterPendingEvents([this, alive, job, erase, delay, typeNow] {
            if (alive.expired())
                return;
            // Nothing typed yet: a click, or a focus gone to another window, drops the fix.
            if (interrupted_ || !services_.typer->focusStaysPinned()) {
                resetPending_ = true;
                return job->done(false);
            }
            services_.typer->backspace(erase, delay, typeNow);
        });
    });
}

void FixRunner::whenReplaysLanded(std::chrono::steady_clock::time_point until, Done done)
{
    // A key the user still holds needs no waiting: it came up for the application as the fix
    // started, and the hold keeps the rest of it from the application.
    if (!engine_.replaysInFlight() || interrupted_ || base::mainLoop().now() >= until)
        return done();
    after(kReplaysPoll, [this, until, done] { whenReplaysLanded(until, done); });
}

void FixRunner::selectLayout(const std::optional<KeyLayout>& target, Done done)
{
    InputSources* sources = services_.sources;
    if (!target || !engine_.owner().settings().switchSystemLayout || !sources)
        return done();
    // Typing goes on whether or not the source could be selected.
    std::weak_ptr<bool> alive = alive_;
    sources->select(target->id(), [alive, done](bool) {
        if (!alive.expired())
            done();
    });
}

void FixRunner::type(const std::string& text, const std::optional<KeyLayout>&, Done done)
{
    // Keys and Unicode both type each character on the key that makes it in the live keymap,
    // the selected layout first; what no layout types goes through the clipboard.
    if (resolvedMethod() == ReplaceMethod::clipboard && services_.paste)
        return services_.paste(text, std::move(done));
    services_.typer->type(text, engine_.owner().settings().keyDelayMs, std::move(done));
}

void FixRunner::remember(const ConversionPlan& plan, const std::optional<std::string>& sourceID, bool isAuto)
{
    const size_t start = plan.range.lowerBound;
    engine_.corrected(LayoutCorrection{{start, start + plan.replacement.size()}, plan.original,
        plan.replacement, sourceID, plan.target, isAuto, base::mainLoop().now()});
    engine_.armUndo(isAuto && engine_.owner().settings().undoWithBackspace);
    const std::string from = plan.originalText();
    const std::string to = plan.replacementText();
    engine_.owner().recordCorrection(from, to);
    feedback(from, to);
}

bool FixRunner::undoLast(bool learn, int erased)
{
    const auto& last = engine_.lastCorrection();
    const TypedBuffer& buffer = engine_.buffer();
    if (working_ || !last || buffer.keys.size() < last->range.upperBound
        || joined(buffer.keysIn(last->range)) != last->replacementText()) {
        refuse(kNothingToUndo);
        return false;
    }
    LayoutCorrection correction = *engine_.takeCorrection();
    run([this, correction = std::move(correction), learn, erased](Done done) {
        std::optional<KeyLayout> layout;
        if (services_.sources && correction.sourceLayoutID)
            layout = services_.sources->layout(correction.sourceLayoutID);
        replace(
            correction.range, correction.original, layout, false, [this, correction, learn, done](bool ok) {
                if (ok) {
                    if (learn)
                        engine_.owner().noteUndo(lastWord(correction.originalText()));
                    feedback(correction.replacementText(), correction.originalText());
                }
                done();
            },
            erased);
    });
    return true;
}

void FixRunner::feedback(const std::string& from, const std::string& to)
{
    const SwitcherSettings& settings = engine_.owner().settings();
    if (settings.playSound)
        SwitcherSounds::play(SwitcherSounds::Sound::correction);
    if (settings.showHUD && services_.showNotice)
        services_.showNotice(
            std::string(base::trimmedSpaces(from)) + " → " + std::string(base::trimmedSpaces(to)));
}

void FixRunner::refuse(const std::string& text)
{
    SwitcherSounds::play(SwitcherSounds::Sound::refusal);
    if (engine_.owner().settings().showHUD && services_.showNotice && !text.empty())
        services_.showNotice(text);
}

ReplaceMethod FixRunner::resolvedMethod() const
{
    const ReplaceMethod method = engine_.owner().rules().method(engine_.frontApplication());
    return method == ReplaceMethod::auto_ ? ReplaceMethod::keys : method;
}

} // namespace lexora
