#pragma once

#include "platform/pasteboard/Pasteboard.h"

namespace platform::sim {

// An in-memory clipboard with a change counter.
class SimPasteboard final : public Pasteboard {
public:
    int64_t changeCount() override { return changes_; }
    std::vector<PasteboardItem> items() override { return items_; }
    std::optional<std::string> data(const std::string& type) override
    {
        if (items_.empty())
            return std::nullopt;
        auto it = items_.front().find(type);
        if (it == items_.front().end())
            return std::nullopt;
        return it->second;
    }
    void write(const std::vector<PasteboardItem>& items) override
    {
        items_ = items;
        ++changes_;
        ++writes;
    }

    // Another program's write.
    void writeText(const std::string& text) { write({{{kTextType, text}}}); }

    int writes = 0;

private:
    std::vector<PasteboardItem> items_;
    int64_t changes_ = 0;
};

} // namespace platform::sim
