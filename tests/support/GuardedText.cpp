#include "tests/support/GuardedText.h"

#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace test {

namespace {

void fillForward(char* to, size_t length, std::string_view pattern)
{
    for (size_t at = 0; at < length; ++at)
        to[at] = pattern[at % pattern.size()];
}

void fillBackward(char* to, size_t length, std::string_view pattern)
{
    for (size_t back = 0; back < length; ++back)
        to[length - 1 - back] = pattern[pattern.size() - 1 - back % pattern.size()];
}

} // namespace

GuardedText::GuardedText(std::string_view start, std::string_view end, size_t size, size_t readableStart)
{
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    readableStart = (readableStart + page - 1) / page * page;
    // The end page holds the last bytes; the text begins where a whole number of pages ends.
    mapped_ = (size + page - 1) / page * page;
    if (start.empty() || end.empty() || mapped_ < readableStart + 2 * page)
        throw std::invalid_argument("GuardedText: too small to hold a guarded middle");
    void* memory = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::runtime_error("GuardedText: mmap failed");
    char* base = static_cast<char*>(memory);
    size_ = size;
    data_ = base + (mapped_ - size);
    // data_ lies within the first page; the start region runs to `readableStart` from the mapping.
    fillForward(data_, static_cast<size_t>(base + readableStart - data_), start);
    fillBackward(base + mapped_ - page, page, end);
    mprotect(base + readableStart, mapped_ - readableStart - page, PROT_NONE);
}

GuardedText::~GuardedText() { munmap(data_ - (mapped_ - size_), mapped_); }

} // namespace test
