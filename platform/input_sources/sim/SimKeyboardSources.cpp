/*
 * Plays a system's keyboard sources from plain tables. A select request leaves the current source
 * as it is: later reads of the current source count the request down, and the read that completes
 * the switch also emits the signal. Translation works on the tables alone, with a pending dead key
 * kept by the caller between calls.
 */
#include "platform/input_sources/sim/SimKeyboardSources.h"

namespace platform::sim {

std::vector<KeyboardSource> SimKeyboardSources::enabled()
{
    std::vector<KeyboardSource> list;
    for (const Source& source : sources_)
        list.push_back(source.info);
    return list;
}

std::optional<std::string> SimKeyboardSources::currentSourceID()
{
    // With `selectLag` 2, two reads after the request still give the old source and the third
    // switches. The lag is tested before the decrement, so a negative one leaves the counter
    // alone.
    if (requested_ && selectLag >= 0 && readsUntilSwitch_-- <= 0) {
        // The request is cleared before the signal, so a listener that reads the current source
        // again does not switch twice.
        current_ = std::exchange(requested_, std::nullopt);
        selected_.emit();
    }
    return current_;
}

std::optional<std::string> SimKeyboardSources::translate(
    const std::string& id, int64_t keyCode, bool shift, uint32_t& deadState)
{
    const Source* source = find(id);
    if (!source || !source->info.hasLayoutData)
        return std::nullopt;
    Key key{keyCode, shift};
    if (deadState) {
        // The state is one more than the dead key's index in the source's list.
        auto dead = std::next(source->deadKeys.begin(), deadState - 1);
        deadState = 0;
        auto next = source->keys.find(key);
        if (next == source->keys.end())
            return std::nullopt;
        if (next->second == " ")
            return dead->second;
        // A pair without a composition yields no text, and the dead key is already spent.
        auto composed = source->compositions.find({dead->second, next->second});
        return composed == source->compositions.end() ? std::nullopt : std::optional(composed->second);
    }
    if (auto dead = source->deadKeys.find(key); dead != source->deadKeys.end()) {
        deadState = static_cast<uint32_t>(std::distance(source->deadKeys.begin(), dead)) + 1;
        return std::nullopt;
    }
    auto it = source->keys.find(key);
    return it == source->keys.end() ? std::nullopt : std::optional(it->second);
}

bool SimKeyboardSources::requestSelect(const std::string& id)
{
    if (!find(id))
        return false;
    ++selectRequests;
    // Asking again for the same source does not start the wait over.
    if (requested_ != id)
        readsUntilSwitch_ = selectLag;
    requested_ = id;
    return true;
}

void SimKeyboardSources::setSources(std::vector<Source> sources)
{
    sources_ = std::move(sources);
    if (!current_ && !sources_.empty())
        current_ = sources_.front().info.id;
    enabled_.emit();
}

void SimKeyboardSources::switchTo(const std::string& id)
{
    current_ = id;
    selected_.emit();
}

const SimKeyboardSources::Source* SimKeyboardSources::find(const std::string& id) const
{
    for (const Source& source : sources_)
        if (source.info.id == id)
            return &source;
    return nullptr;
}

} // namespace platform::sim
