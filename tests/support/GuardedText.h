#pragma once

#include <cstddef>
#include <string_view>

namespace test {

// A long text of which only the start and the end can be read: the pages between are
// inaccessible, so code that walks further into it than it needs to crashes instead of merely
// being slow. That makes "reads only what it needs" a property a test can check.
class GuardedText {
public:
    // `size` bytes: the start filled with `start` repeated over `readableStart` bytes, the end
    // with `end` repeated (ending on a whole copy) over one page.
    GuardedText(std::string_view start, std::string_view end, size_t size, size_t readableStart = 64 * 1024);
    ~GuardedText();
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    std::string_view text() const { return {data_, size_}; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;
};

} // namespace test
