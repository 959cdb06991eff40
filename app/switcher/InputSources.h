#pragma once

#include "base/MainLoop.h"
#include "base/Observable.h"
#include "core/layout/KeyLayout.h"
#include "platform/input_sources/KeyboardSources.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace lexora {

// The switcher's view of the system's keyboard layouts: the enabled sources as `KeyLayout`s,
// the current one, which layout typed a keystroke, dead keys, and selecting a source. Main thread.
class InputSources {
public:
    explicit InputSources(platform::KeyboardSources& system);
    ~InputSources();
    InputSources(const InputSources&) = delete;
    InputSources& operator=(const InputSources&) = delete;

    // Observers hear of a change of the list only when its ids change.
    const std::vector<KeyLayout>& layouts() const { return layouts_; }
    const std::optional<std::string>& currentID() const { return currentID_.get(); }
    [[nodiscard]] base::Subscription subscribeLayouts(std::function<void(const std::vector<KeyLayout>&)> fn);
    [[nodiscard]] base::Subscription subscribeCurrentID(
        std::function<void(const std::optional<std::string>&)> fn);

    // Told at the end of every refresh.
    [[nodiscard]] base::Subscription subscribe(std::function<void()> onRefresh);

    void start();
    void stop();
    void refresh();

    std::optional<KeyLayout> layout(const std::optional<std::string>& id) const;
    std::optional<std::string> currentSourceID() const;
    // The id of the layout that typed `text` for `stroke`, the current one first.
    std::optional<std::string> noteKeystroke(const KeyStroke& stroke, std::string_view text);
    std::unordered_set<KeyStroke> allDeadKeys() const;
    std::optional<std::string> compose(
        const KeyStroke& dead, const KeyStroke& next, const std::optional<std::string>& layoutID) const;
    // Makes the source current and waits, on the main loop, until the system shows it; `done`
    // gets whether it did. A newer select ends a waiting one with false.
    void select(const std::string& id, std::function<void(bool)> done);

private:
    std::optional<KeyLayout> makeLayout(const platform::KeyboardSource& source) const;
    void poll(int sleeps);
    void finishSelect(bool selected);

    platform::KeyboardSources& system_;
    // Stored at every refresh: a layout keeps its id when its keys change. `KeyLayout` compares
    // by id, so an `Observable` would keep the stale maps.
    std::vector<KeyLayout> layouts_;
    base::Signal<std::vector<KeyLayout>> layoutsChanged_;
    base::Observable<std::optional<std::string>> currentID_;
    base::Signal<> refreshed_;
    std::vector<base::Subscription> observers_;

    std::string selecting_;
    std::function<void(bool)> selectDone_;
    std::unique_ptr<base::Timer> selectTimer_;
    std::unique_ptr<base::Timer> firedTimer_;
};

} // namespace lexora
