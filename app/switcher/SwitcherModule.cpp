/*
 * Keeps the switcher's on/off state, settings, rules, pause and last correction, and runs the
 * engine to match. The on/off state, settings and rules are read from storage at construction and
 * written back by their setters; changes of the observed values are relayed to one signal.
 * bootstrap() installs the hotkey filter and starts the engine if the switcher was left on, and
 * setEnabled() starts or stops it later. Delayed callbacks reach the module through a weak handle,
 * and background loading watches a shared generation counter, so neither relies on the module
 * still being alive.
 */
#include "app/switcher/SwitcherModule.h"

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/HotkeysStore.h"
#include "app/stores/Storage.h"
#include "app/switcher/InputSources.h"
#include "app/switcher/SwitcherHUD.h"
#include "app/switcher/SystemSpellChecker.h"
#include "app/textio/SecureInput.h"
#include "base/Json.h"
#include "base/Text.h"
#include "base/TextTrim.h"
#include "core/layout/LanguageModel.h"
#include "core/layout/LayoutConverter.h"
#include "core/layout/LayoutFixer.h"

#include <thread>

namespace lexora {
namespace {

// Missing storage, a failed read and an absent row all give nullopt, so callers have a single case
// to handle.
std::optional<std::string> readRow(Storage* storage, const char* key)
{
    if (!storage)
        return std::nullopt;
    auto reading = storage->readText(key);
    return reading.failed ? std::nullopt : reading.value;
}

// A missing row, text that is not JSON and JSON that does not fit the type each give a default T,
// so a damaged row never stops construction.
template <class T> T decodeRow(Storage* storage, const char* key)
{
    auto text = readRow(storage, key);
    if (!text)
        return T();
    auto json = base::parseJson(*text);
    if (!json)
        return T();
    try {
        return T::fromJson(*json);
    } catch (const std::exception&) {
        return T();
    }
}

bool hasAnyLetter(std::string_view word)
{
    for (std::string_view character : base::graphemes(word))
        if (base::isLetter(character))
            return true;
    return false;
}

} // namespace

SwitcherModule::Services SwitcherModule::defaultServices(Storage& storage)
{
    Services services;
    // Only the address is kept, so the storage must outlive the module. Services not set here stay
    // empty, and the module checks for them before use.
    services.storage = &storage;
    services.secureInputOwner = [] { return SecureInput::ownerName(); };
    // Nobody joins the thread, so a job must own everything it uses.
    services.runInBackground = [](std::function<void()> job) { std::thread(std::move(job)).detach(); };
    services.loadModel = [](const std::string& language) { (void)LanguageModels::shared().model(language); };
    services.unloadModels = [] { LanguageModels::shared().unloadAll(); };
    services.isWord = [](const std::string& word, const std::string& language) {
        return SystemSpellChecker::isWord(word, language);
    };
    services.showNotice = [](const std::string& text) { SwitcherHUD::show(text); };
    return services;
}

SwitcherModule::SwitcherModule(Services services)
    : services_(std::move(services))
    , self_(std::make_shared<SwitcherModule*>(this))
{
    // Only the exact text "1" means on: anything else, or a failed read, is off.
    isEnabled_.set(readRow(services_.storage, kEnabledKey) == std::optional<std::string>("1"));
    settings_.set(decodeRow<SwitcherSettings>(services_.storage, kSettingsKey));
    rules_.set(decodeRow<LayoutRules>(services_.storage, kRulesKey));

    // Subscribed after the stored values are in place, so loading them is not relayed as a change.
    auto relay = [this](const auto&) { changed_.emit(); };
    relays_.push_back(isEnabled_.subscribe(relay));
    relays_.push_back(settings_.subscribe(relay));
    relays_.push_back(rules_.subscribe(relay));
    relays_.push_back(pausedUntil_.subscribe(relay));
    relays_.push_back(secureInputOwner_.subscribe(relay));
    relays_.push_back(lastCorrection_.subscribe(relay));
    relays_.push_back(problem_.subscribe(relay));
}

SwitcherModule::~SwitcherModule()
{
    *self_ = nullptr;
    // A preload still running sees the new number and stops before its next model.
    generation_->fetch_add(1);
    // Replaces the filter from bootstrap() with one that lets every target through.
    if (services_.center)
        services_.center->isActive = [](const HotkeyTarget&) { return true; };
}

base::Subscription SwitcherModule::subscribe(std::function<void()> onChange)
{
    return changed_.subscribe(std::move(onChange));
}

bool SwitcherModule::isPaused() const
{
    // No pause set means not paused, and the end moment itself no longer counts as paused.
    const auto& until = pausedUntil_.get();
    return until && *until > base::mainLoop().wallNow();
}

template <class T> void SwitcherModule::save(const char* key, const T& value)
{
    if (!services_.storage)
        return;
    // The text is complete before anything is written, so a failure here leaves the stored row as
    // it was.
    std::string text;
    try {
        text = value.toJson().dump();
    } catch (const std::exception&) {
        return; // a value without a JSON form is not written
    }
    services_.storage->saveSetting(key, text);
}

void SwitcherModule::setSettings(SwitcherSettings settings)
{
    // An unchanged value ends here, with no write and no work for the engine.
    if (!settings_.set(std::move(settings)))
        return;
    save(kSettingsKey, settings_.get());
    engineChanged();
}

void SwitcherModule::setRules(LayoutRules rules)
{
    if (!rules_.set(std::move(rules)))
        return;
    save(kRulesKey, rules_.get());
    engineChanged();
}

void SwitcherModule::engineChanged()
{
    // While stopped there is nothing to refresh: start() makes a new switcher from the module as
    // it then stands.
    if (!running_)
        return;
    running_->dropFixer();
    running_->updateGate();
}

void SwitcherModule::bootstrap()
{
    if (services_.center) {
        std::weak_ptr<SwitcherModule*> weak = self_;
        services_.center->isActive = [weak](const HotkeyTarget& target) {
            // Only layout hotkeys depend on the switcher; the others stay active whether it is on
            // or off.
            if (target.kind() != HotkeyTarget::Case::layout)
                return true;
            auto self = weak.lock();
            return self && *self && (*self)->isEnabled();
        };
    }
    if (isEnabled())
        start();
}

void SwitcherModule::setEnabled(bool on)
{
    if (on == isEnabled())
        return;
    isEnabled_.set(on);
    // Saved before the start, so the user's choice is kept even if the engine then reports a
    // problem.
    if (services_.storage)
        services_.storage->saveSetting(kEnabledKey, on ? "1" : "0");
    if (on) {
        // Comes before the refresh below, so a newly added hotkey is already among the bindings by
        // then.
        seedHotkeysIfNeeded();
        start();
    } else {
        stop();
    }
    if (services_.center && services_.center->pauseCount() == 0)
        services_.center->refresh();
}

void SwitcherModule::start()
{
    problem_.set(std::nullopt);
    // Voids preloads from an earlier start. It must come before preloadModels(), which remembers
    // the number.
    generation_->fetch_add(1);
    if (services_.sources)
        services_.sources->start();
    if (services_.makeSwitcher) {
        // An engine whose start() fails still stays in running_, so later calls reach it and
        // stop() ends it.
        running_ = services_.makeSwitcher(*this);
        // Without a running switcher (no input thread or key sender) the switcher is on but blind.
        if (!running_ || !running_->start())
            problem_.set(kAccessProblem);
    }
    // Needs running_ to be set already, because a changed owner updates the engine's gate.
    updateSecureInput();

    // Only the chosen pair counts, so there are at most two languages; a layout without a language
    // adds none.
    std::vector<std::string> languages;
    for (const KeyLayout& layout :
        pair(services_.sources ? services_.sources->layouts() : std::vector<KeyLayout>()))
        if (auto language = layout.language())
            languages.push_back(*language);
    preloadModels(languages);

    warmUp_.reset();
    if (settings().useSystemSpellChecker && services_.isWord && !languages.empty()) {
        std::weak_ptr<SwitcherModule*> weak = self_;
        warmUp_ = base::mainLoop().postAfter(kSpellWarmUp, [weak, languages] {
            auto self = weak.lock();
            if (!self || !*self || !(*self)->isEnabled())
                return;
            // The answers are thrown away: the calls only make the spell checker handle each
            // language once before it is needed.
            for (const std::string& language : languages)
                (void)(*self)->services_.isWord("проверка", language);
        });
    }
}

void SwitcherModule::preloadModels(const std::vector<std::string>& languages)
{
    if (languages.empty() || !services_.loadModel || !services_.runInBackground)
        return;
    // Read here and not inside the job, so a stop between queuing and running is noticed too. If
    // this is 5 and a stop makes it 6, the job quits before its next load; a load already under
    // way still finishes.
    uint64_t started = generation_->load();
    services_.runInBackground([generation = generation_, started, languages, load = services_.loadModel] {
        for (const std::string& language : languages) {
            // A stop (or a newer start) since this preload began: its models are unwanted.
            if (generation->load() != started)
                return;
            load(language);
        }
    });
}

void SwitcherModule::stop()
{
    generation_->fetch_add(1);
    warmUp_.reset();
    // running_ is null before the engine is told to stop, so anything that calls back into the
    // module meanwhile finds no engine.
    if (auto engine = std::exchange(running_, nullptr))
        engine->stop();
    if (services_.sources)
        services_.sources->stop();
    if (services_.unloadModels)
        services_.unloadModels();
    // The pause and the undo counts do not survive switching off: the next start is unpaused and
    // counts from zero.
    pauseTimer_.reset();
    pausedUntil_.set(std::nullopt);
    secureInputOwner_.set(std::nullopt);
    lastCorrection_.set(std::nullopt);
    undoCounts_.clear();
}

// Picks at most one first and one second layout, in that order. For each, the layout chosen in the
// settings wins if it is present in the list; otherwise a default is found.
std::vector<KeyLayout> SwitcherModule::pair(const std::vector<KeyLayout>& layouts) const
{
    const SwitcherSettings& s = settings();
    std::optional<KeyLayout> first;
    if (s.latinLayoutID)
        for (const KeyLayout& layout : layouts)
            if (layout.id() == *s.latinLayoutID) {
                first = layout;
                break;
            }
    if (!first)
        for (const KeyLayout& layout : layouts)
            if (layout.script() == LayoutScript::latin) {
                first = layout;
                break;
            }

    // The second layout comes only from the non-Latin ones, even when its id is set in the
    // settings.
    std::vector<KeyLayout> candidates;
    for (const KeyLayout& layout : layouts)
        if (layout.script() != LayoutScript::latin)
            candidates.push_back(layout);
    std::optional<KeyLayout> second;
    if (s.otherLayoutID)
        for (const KeyLayout& layout : candidates)
            if (layout.id() == *s.otherLayoutID) {
                second = layout;
                break;
            }
    // Without a usable choice, a layout whose language has a bundled model goes before earlier
    // ones without; if none has a model, the first candidate is taken.
    if (!second)
        for (const KeyLayout& layout : candidates)
            if (LanguageModel::hasBundled(layout.language())) {
                second = layout;
                break;
            }
    if (!second && !candidates.empty())
        second = candidates.front();

    std::vector<KeyLayout> result;
    if (first)
        result.push_back(*first);
    if (second)
        result.push_back(*second);
    return result;
}

void SwitcherModule::updateSecureInput()
{
    std::optional<std::string> owner
        = services_.secureInputOwner ? services_.secureInputOwner() : std::nullopt;
    // set() comes first in the condition so that the owner is recorded even with no engine. The
    // gate is updated only when the owner really changed.
    if (secureInputOwner_.set(std::move(owner)) && running_)
        running_->updateGate();
}

void SwitcherModule::seedHotkeysIfNeeded()
{
    if (readRow(services_.storage, kSeededKey) == std::optional<std::string>("1"))
        return;
    // Marked as done before the checks below, so this runs once: a user who later removes the
    // hotkey does not get it back.
    if (services_.storage)
        services_.storage->saveSetting(kSeededKey, "1");
    if (!services_.hotkeys)
        return;
    const HotkeyTarget convert = HotkeyTarget::layout(LayoutCommand::convert);
    const HotkeyBindings& bindings = services_.hotkeys->bindings.get();
    if (!bindings.hotkeys(convert).empty())
        return;
    const Hotkey rightShift = Hotkey::tap(ModifierKey::rightShift);
    // A right Shift tap already bound to something else is left with its owner, and conversion
    // then gets no default key.
    if (!bindings.owner(rightShift))
        services_.hotkeys->add(rightShift, convert);
}

void SwitcherModule::handle(LayoutCommand command)
{
    if (!isEnabled() || !running_)
        return;
    switch (command) {
    case LayoutCommand::convert:
        running_->manualConvert(settings().manualScope);
        break;
    case LayoutCommand::convertAlt:
        running_->manualConvert(settings().altScope);
        break;
    case LayoutCommand::undo:
        running_->undoLast(false);
        break;
    // Goes through setSettings(), so the switch is also saved and passed on to the engine.
    case LayoutCommand::toggleAuto: {
        SwitcherSettings changed = settings();
        changed.autoEnabled = !changed.autoEnabled;
        setSettings(changed);
        break;
    }
    }
    // The command may have stopped the switcher (an engine calling back), so look again.
    if (running_)
        running_->updateGate();
}

void SwitcherModule::pause(std::optional<int> minutes)
{
    pauseTimer_.reset();
    // An end moment is set in both cases, so isPaused() needs no special case. A pause of 15
    // minutes begun at 12:00 ends at 12:15.
    pausedUntil_.set(minutes ? base::mainLoop().wallNow() + std::chrono::minutes(*minutes) : kUntilRestart);
    if (running_)
        running_->updateGate();
    // Only a timed pause gets a timer. The end moment has to be set by now, as armPauseTimer()
    // reads it.
    if (minutes)
        armPauseTimer();
}

void SwitcherModule::armPauseTimer()
{
    // Read anew at each arming. If the clock is set back 5 minutes during a 15-minute pause, the
    // timer fires with 5 minutes left and is armed for those.
    const auto& until = pausedUntil_.get();
    if (!until)
        return;
    // The timer counts time the machine was awake; the pause ends at its wall-clock moment, so a
    // timer that fires early (the clock was set back) is armed again for the rest.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - base::mainLoop().wallNow());
    std::weak_ptr<SwitcherModule*> weak = self_;
    // A moment already past waits 0 ms. Rounding up turns a remainder of 0.4 ms into 1 ms, so the
    // timer is not armed with zero while time is left.
    pauseTimer_ = base::mainLoop().postAfter(std::max(left, std::chrono::milliseconds(0)), [weak] {
        auto self = weak.lock();
        if (!self || !*self)
            return;
        if ((*self)->isPaused())
            (*self)->armPauseTimer();
        else
            (*self)->resume();
    });
}

void SwitcherModule::resume()
{
    pauseTimer_.reset();
    pausedUntil_.set(std::nullopt);
    if (running_)
        running_->updateGate();
}

void SwitcherModule::noteUndo(const std::string& word)
{
    // The core is what the notice shows; its normalised form is the key, so spellings that
    // normalise alike share one count.
    std::string core = LayoutDetector::core(word);
    std::string key = LanguageModel::normalize(core);
    if (key.empty())
        return;
    // A word not seen before starts from zero, so learning happens on exactly the undo that
    // reaches the limit.
    if (++undoCounts_[key] < kLearnAtUndo)
        return;
    // Forgotten once learned, so a rule removed later takes the full number of undos to come back.
    undoCounts_.erase(key);
    LayoutRules changed = rules();
    changed.learn(word);
    // Saves the rules and makes the engine drop its fixer, so the word is left alone from here on.
    setRules(std::move(changed));
    if (services_.showNotice)
        services_.showNotice("Запомнил: «" + core + "» больше не исправляю");
}

std::optional<SwitcherModule::PanelConversion> SwitcherModule::panelConversion(const std::string& text)
{
    // The cheap checks come first, so long text is turned away before any conversion is tried.
    if (!isEnabled() || text.empty() || base::hasMoreCharactersThan(text, kPanelMaxCharacters) || !running_)
        return std::nullopt;
    const LayoutFixer& fixer = running_->makeFixer();
    auto conversion = fixer.convertText(text, std::nullopt, std::nullopt, std::nullopt);
    // A conversion that changes nothing counts as none.
    if (!conversion || conversion->text == text)
        return std::nullopt;

    const std::vector<KeyLayout>& candidates = fixer.layouts.empty() ? fixer.pair : fixer.layouts;
    // A copy, so setting the sensitivity for this judgement leaves the engine's own detector
    // alone.
    LayoutDetector detector = fixer.detector;
    detector.sensitivity = SwitcherSensitivity::normal;
    size_t judged = 0;
    int lettered = 0;
    int converted = 0;
    for (const LayoutConverter::Token& token : LayoutConverter::tokens(text)) {
        if (!token.isWord)
            continue;
        // Counts every word, even one without letters, and leaves the loop at the first word past
        // the limit. The returned text is still converted in full.
        if (judged++ == kPanelMaxWords)
            break;
        if (!hasAnyLetter(token.text))
            continue;
        ++lettered;
        // Each word gets its own guess at the source layout; the source found for the whole text
        // is used only when that fails.
        KeyLayout source = LayoutConverter::guessSource(token.text, candidates).value_or(conversion->source);
        auto keys = LayoutConverter::keys(token.text, source);
        std::vector<KeyLayout> both = {source, conversion->target};
        if (detector.decide(keys, source, both).verdict == LayoutDecision::Verdict::convert)
            ++converted;
    }
    // At least half of the words with letters must call for conversion: 3 of 5 pass, as 5 <= 6,
    // while 2 of 5 fail, as 5 > 4. Text without such words is never confident, though its
    // conversion is still returned.
    bool confident = lettered > 0 && lettered <= 2 * converted;
    return PanelConversion{conversion->text, confident};
}

// The problem stays, even across a stop, until another report replaces it or the next start()
// clears it.
void SwitcherModule::reportProblem(const std::string& text) { problem_.set(text); }

void SwitcherModule::recordCorrection(const std::string& from, const std::string& to)
{
    // Only the latest correction is kept, and stop() clears it. Trimming keeps a space typed after
    // the word out of the line: "ghbdtn " and "привет " give "ghbdtn → привет".
    lastCorrection_.set(
        std::string(base::trimmedSpaces(from)) + " \u2192 " + std::string(base::trimmedSpaces(to)));
}

} // namespace lexora
