#pragma once

#include "base/Observable.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

// Which section a settings window shows, its back and forward history and the search text.
// One per window, kept by its owner for the life of the process. Main thread.
template <class S> class SettingsNavigation {
public:
    explicit SettingsNavigation(S start)
        : current_(std::move(start))
    {
    }
    SettingsNavigation(const SettingsNavigation&) = delete;
    SettingsNavigation& operator=(const SettingsNavigation&) = delete;

    const S& current() const { return current_; }
    void setCurrent(S section)
    {
        if (section == current_)
            return;
        current_ = std::move(section);
        changed_.emit();
    }
    const std::string& query() const { return query_; }
    void setQuery(std::string query)
    {
        if (query == query_)
            return;
        query_ = std::move(query);
        changed_.emit();
    }

    // The sidebar's highlighted row: none while any query text stands, spaces included.
    std::optional<S> selection() const
    {
        if (!query_.empty())
            return std::nullopt;
        return current_;
    }
    // A list clearing its selection writes none, which changes nothing.
    void setSelection(const std::optional<S>& section)
    {
        if (section)
            go(*section);
    }

    bool canGoBack() const { return !back_.empty(); }
    bool canGoForward() const { return !forward_.empty(); }
    const std::vector<S>& backHistory() const { return back_; }
    const std::vector<S>& forwardHistory() const { return forward_; }

    void go(const S& section)
    {
        bool changed = clearQuery();
        if (!(section == current_)) {
            back_.push_back(std::move(current_));
            std::vector<S>().swap(forward_);
            current_ = section;
            changed = true;
        }
        if (changed)
            changed_.emit();
    }
    void goBack() { step(back_, forward_); }
    void goForward() { step(forward_, back_); }

    // Told once after each operation that changed anything.
    [[nodiscard]] base::Subscription subscribe(std::function<void()> changed)
    {
        return changed_.subscribe(std::move(changed));
    }

private:
    bool clearQuery()
    {
        if (query_.empty())
            return false;
        query_.clear();
        return true;
    }
    void step(std::vector<S>& from, std::vector<S>& to)
    {
        if (from.empty())
            return;
        S target = std::move(from.back());
        from.pop_back();
        clearQuery();
        to.push_back(std::move(current_));
        current_ = std::move(target);
        changed_.emit();
    }

    S current_;
    std::vector<S> back_;
    std::vector<S> forward_;
    std::string query_;
    base::Signal<> changed_;
};

} // namespace orvane
