#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace base {

// An owning handle to a subscription; destroying it unsubscribes.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset()
    {
        if (auto cancel = std::exchange(cancel_, nullptr))
            cancel();
    }
    explicit operator bool() const { return cancel_ != nullptr; }

private:
    std::function<void()> cancel_;
};

// A list of callbacks with owning handles; the basis of `Observable` and of plain signals.
// Main-thread use only. A callback may unsubscribe itself or others while being told.
template <class... Args>
class Signal {
public:
    [[nodiscard]] Subscription subscribe(std::function<void(const Args&...)> fn)
    {
        uint64_t id = state_->nextId++;
        state_->entries.push_back({id, std::make_shared<std::function<void(const Args&...)>>(std::move(fn))});
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                std::erase_if(state->entries, [id](const Entry& e) { return e.id == id; });
        });
    }

    void emit(const Args&... args) const
    {
        auto snapshot = state_->entries;
        for (const Entry& entry : snapshot) {
            bool stillThere = std::any_of(state_->entries.begin(), state_->entries.end(),
                                          [&](const Entry& e) { return e.id == entry.id; });
            if (stillThere)
                (*entry.fn)(args...);
        }
    }

    size_t subscriberCount() const { return state_->entries.size(); }

private:
    struct Entry {
        uint64_t id;
        std::shared_ptr<std::function<void(const Args&...)>> fn;
    };
    struct State {
        std::vector<Entry> entries;
        uint64_t nextId = 1;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A value whose subscribers are told of every real change (by `operator==`).
template <class T>
class Observable {
public:
    Observable() = default;
    explicit Observable(T initial) : value_(std::move(initial)) {}

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

    // Returns whether the value changed.
    bool set(T value)
    {
        if (value == value_)
            return false;
        value_ = std::move(value);
        changed_.emit(value_);
        return true;
    }

    // Tells subscribers of later changes only; read `get()` for the current value.
    [[nodiscard]] Subscription subscribe(std::function<void(const T&)> fn) { return changed_.subscribe(std::move(fn)); }

private:
    T value_{};
    Signal<T> changed_;
};

} // namespace base
