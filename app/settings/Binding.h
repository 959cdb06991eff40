#pragma once

#include <functional>
#include <utility>

namespace lexora {

// A two-way binding into a value that someone else owns: `get` reads it as it is now, `set`
// assigns a whole new value (the owner stores it and tells its observers).
template <class T> struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    // A binding into one part of this value: writing the part assigns the whole value again.
    template <class Part, class Whole = T> Binding<Part> part(Part Whole::*member) const
    {
        return {[get = get, member] { return get().*member; },
            [get = get, set = set, member](Part value) {
                T whole = get();
                whole.*member = std::move(value);
                set(std::move(whole));
            }};
    }
};

} // namespace lexora
