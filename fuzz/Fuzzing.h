#pragma once

// What every harness shares: a check that ends the run, and ways to read one input as several.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Ends the process when a property of a result does not hold: libFuzzer keeps the input as a
// crash, the replay fails under ctest.
void check(bool holds, std::string_view what);

inline std::string_view bytes(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at its first `count - 1` zero bytes; missing parts are empty.
std::vector<std::string_view> parts(std::string_view input, size_t count);

// Desktop text reaches the engine through Qt, which hands out valid UTF-8 only.
std::string desktopText(std::string_view input);

// How often `needle` occurs in `text`, overlaps not counted.
size_t occurrences(std::string_view text, std::string_view needle);

// Reads small choices off the front of an input, then hands out the rest.
class Reader {
public:
    explicit Reader(std::string_view input)
        : rest_(input)
    {
    }
    bool empty() const { return rest_.empty(); }
    // 0 when the input is used up.
    uint8_t byte();
    bool flag() { return byte() & 1; }
    // Up to `max` bytes.
    std::string_view take(size_t max);
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

} // namespace fuzz
