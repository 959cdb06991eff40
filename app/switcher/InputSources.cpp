#include "app/switcher/InputSources.h"

#include "base/LogSink.h"
#include "core/layout/KeyPositions.h"

#include <chrono>

namespace lexora {
namespace {

using namespace KeyPositions;
// The keys that type characters are the positions up to this one.
constexpr uint16_t kLastKey = 50;
constexpr size_t kMinimumPlainKeys = 21;
constexpr auto kSelectPoll = std::chrono::milliseconds(10);
constexpr int kSelectSeries = 15;

std::string trimSpacesAndTabs(std::string text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

InputSources::InputSources(platform::KeyboardSources& system)
    : system_(system)
{
}

InputSources::~InputSources() = default;

base::Subscription InputSources::subscribeLayouts(std::function<void(const std::vector<KeyLayout>&)> fn)
{
    return layoutsChanged_.subscribe(std::move(fn));
}

base::Subscription InputSources::subscribeCurrentID(std::function<void(const std::optional<std::string>&)> fn)
{
    return currentID_.subscribe(std::move(fn));
}

base::Subscription InputSources::subscribe(std::function<void()> onRefresh)
{
    return refreshed_.subscribe(std::move(onRefresh));
}

std::optional<KeyLayout> InputSources::makeLayout(const platform::KeyboardSource& source) const
{
    if (source.id.empty() || !source.hasLayoutData)
        return std::nullopt;
    KeyLayout::KeyMap plain, shifted;
    KeyLayout::StrokeSet deadKeys;
    for (uint16_t code = 0; code <= kLastKey; ++code) {
        if (code == kReturn || code == kTab)
            continue;
        for (bool shift : {false, true}) {
            uint32_t dead = 0;
            auto text = system_.translate(source.id, code, shift, dead);
            if (!text && dead != 0) {
                deadKeys.insert(KeyStroke{code, shift, false});
                // The dead key followed by Space types the accent itself.
                text = system_.translate(source.id, uint16_t(kSpace), false, dead);
                if (text)
                    text = trimSpacesAndTabs(*text);
            }
            if (text && !text->empty())
                (shift ? shifted : plain).emplace(code, *text);
        }
    }
    if (plain.size() < kMinimumPlainKeys)
        return std::nullopt;
    return KeyLayout(source.id, source.name.empty() ? source.id : source.name, source.languages,
        std::move(plain), std::move(shifted), std::move(deadKeys));
}

void InputSources::refresh()
{
    std::vector<KeyLayout> list;
    for (const platform::KeyboardSource& source : system_.enabled())
        if (auto made = makeLayout(source))
            list.push_back(std::move(*made));
    const bool changed = list != layouts_;
    layouts_ = std::move(list);
    if (changed)
        layoutsChanged_.emit(layouts_);
    currentID_.set(system_.currentSourceID());
    refreshed_.emit();
}

void InputSources::start()
{
    refresh();
    if (!observers_.empty())
        return;
    observers_.push_back(system_.onSelectedChanged([this] { currentID_.set(system_.currentSourceID()); }));
    observers_.push_back(system_.onEnabledChanged([this] { refresh(); }));
}

void InputSources::stop() { observers_.clear(); }

std::optional<KeyLayout> InputSources::layout(const std::optional<std::string>& id) const
{
    if (!id)
        return std::nullopt;
    for (const KeyLayout& layout : layouts_)
        if (layout.id() == *id)
            return layout;
    return std::nullopt;
}

std::optional<std::string> InputSources::currentSourceID() const { return system_.currentSourceID(); }

std::optional<std::string> InputSources::noteKeystroke(const KeyStroke& stroke, std::string_view text)
{
    if (auto current = layout(currentID_.get()); current && current->character(stroke) == text)
        return currentID_.get();
    for (const KeyLayout& layout : layouts_)
        if (layout.character(stroke) == text) {
            currentID_.set(layout.id());
            return layout.id();
        }
    return currentID_.get();
}

std::unordered_set<KeyStroke> InputSources::allDeadKeys() const
{
    std::unordered_set<KeyStroke> all;
    for (const KeyLayout& layout : layouts_)
        all.insert(layout.deadKeys().begin(), layout.deadKeys().end());
    return all;
}

std::optional<std::string> InputSources::compose(
    const KeyStroke& dead, const KeyStroke& next, const std::optional<std::string>& layoutID) const
{
    if (!layout(layoutID))
        return std::nullopt;
    uint32_t state = 0;
    system_.translate(*layoutID, dead.keyCode, dead.shift, state);
    if (state == 0)
        return std::nullopt;
    return system_.translate(*layoutID, next.keyCode, next.shift, state);
}

void InputSources::select(const std::string& id, std::function<void(bool)> done)
{
    finishSelect(false);
    if (system_.currentSourceID() == id) {
        currentID_.set(id);
        done(true);
        return;
    }
    if (!system_.requestSelect(id)) {
        done(false);
        return;
    }
    selecting_ = id;
    selectDone_ = std::move(done);
    poll(0);
}

void InputSources::poll(int sleeps)
{
    if (sleeps == 2 * kSelectSeries) {
        base::log(base::LogLevel::warning, "Lexora switcher: failed to select input source " + selecting_);
        finishSelect(false);
        return;
    }
    if (system_.currentSourceID() == selecting_) {
        currentID_.set(selecting_);
        finishSelect(true);
        return;
    }
    selectTimer_ = base::mainLoop().postAfter(kSelectPoll, [this, sleeps] {
        // A timer is not destroyed from its own callback: it is kept until the next one fires.
        firedTimer_ = std::move(selectTimer_);
        // The second series asks again; the user's list is never changed to make it work.
        if (sleeps + 1 == kSelectSeries)
            system_.requestSelect(selecting_);
        poll(sleeps + 1);
    });
}

void InputSources::finishSelect(bool selected)
{
    selectTimer_.reset();
    selecting_.clear();
    if (auto done = std::exchange(selectDone_, nullptr))
        done(selected);
}

} // namespace lexora
