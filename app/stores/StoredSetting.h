#pragma once

#include "base/Observable.h"

#include <functional>
#include <utility>

namespace lexora {

// One setting of a store: an observable value whose every assignment writes its row. A value
// that stands in for a row the database failed to read is never written back unchanged: only a
// real change writes it, so a passing read failure cannot overwrite what the user stored.
template <class T> class StoredSetting {
public:
    using Writer = std::function<void(const T&)>;

    StoredSetting(T initial, bool readFailed, Writer write)
        : value_(std::move(initial))
        , readFailed_(readFailed)
        , write_(std::move(write))
    {
    }

    const T& get() const { return value_.get(); }
    const T& operator*() const { return value_.get(); }
    const T* operator->() const { return &value_.get(); }

    // Tells observers when the value differs; writes the row in every case but the one above.
    void set(const T& value)
    {
        bool changed = value_.set(value);
        if (!changed && readFailed_)
            return;
        readFailed_ = false;
        if (write_)
            write_(value_.get());
    }

    [[nodiscard]] base::Subscription subscribe(std::function<void(const T&)> fn)
    {
        return value_.subscribe(std::move(fn));
    }

private:
    base::Observable<T> value_;
    bool readFailed_;
    Writer write_;
};

} // namespace lexora
