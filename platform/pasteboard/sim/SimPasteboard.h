#pragma once

#include "platform/pasteboard/Pasteboard.h"

namespace platform::sim {

// An in-memory clipboard with a change counter.
class SimPasteboard final : public Pasteboard {
public:
    int64_t changeCount() override { return changes_; }
    std::vector<PasteboardItem> items() override { return items_; }
    void write(const std::vector<PasteboardItem>& items) override
    {
        items_ = items;
        ++changes_;
        ++writes;
    }

    std::optional<int64_t> fetches() override { return fetchCount; }
    std::optional<int64_t> refusals() override { return refusalCount; }
    std::optional<std::string> frontSelectionText() override { return frontSelection; }
    void writeSelection(const std::string& text) override { selection = text; }
    void releaseSelection() override { selection.reset(); }

    // Another program's write.
    void writeText(const std::string& text) { write({{{kTextType, text}}}); }

    int writes = 0;
    // Set, the clipboard tells how often a program took our text, as the X11 one does.
    std::optional<int64_t> fetchCount;
    // And how often it asked for a form of the text we do not hold.
    std::optional<int64_t> refusalCount;
    // What the active window holds selected, and the selection we wrote.
    std::optional<std::string> frontSelection;
    std::optional<std::string> selection;

private:
    std::vector<PasteboardItem> items_;
    int64_t changes_ = 0;
};

} // namespace platform::sim
