#pragma once

#include "base/TextTrim.h"
#include "kit/settings_ui/SettingsSearchItem.h"
#include "kit/settings_ui/SettingsSectionInfo.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// What the settings shell shows for one search text: browsing when the text trimmed of spaces
// and tabs is empty, else the matching entries, the sidebar rows that stay and the result groups.
template <SettingsSectionType S> struct SettingsSearchOutcome {
    struct Group {
        S section;
        std::vector<size_t> items; // positions in `found`, in index order
    };

    std::string trimmed;
    std::vector<SettingsSearchItem<S>> found;
    std::vector<std::vector<S>> visibleBlocks; // one list per block, possibly empty
    std::vector<Group> groups;

    bool searching() const { return !trimmed.empty(); }

    // `searchItems` is called only while searching.
    static SettingsSearchOutcome evaluate(const std::vector<std::vector<S>>& blocks, std::string_view query,
        const std::function<std::vector<SettingsSearchItem<S>>()>& searchItems)
    {
        SettingsSearchOutcome out;
        out.trimmed = std::string(base::trimmedSpaces(query));
        if (!out.searching()) {
            out.visibleBlocks = blocks;
            return out;
        }
        FoldedQuery folded(out.trimmed);
        if (searchItems) {
            // Only the matches move, each once.
            std::vector<SettingsSearchItem<S>> items = searchItems();
            std::vector<size_t> matching;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].matches(folded))
                    matching.push_back(i);
            out.found.reserve(matching.size());
            for (size_t i : matching)
                out.found.push_back(std::move(items[i]));
        }
        for (const auto& block : blocks) {
            auto& visible = out.visibleBlocks.emplace_back();
            for (const S& section : block) {
                Group group{section, {}};
                for (size_t i = 0; i < out.found.size(); ++i)
                    if (out.found[i].section == section)
                        group.items.push_back(i);
                bool titleMatches = folded.foundIn(sectionInfo(section).title);
                if (!titleMatches && group.items.empty())
                    continue;
                visible.push_back(section);
                out.groups.push_back(std::move(group));
            }
        }
        return out;
    }
};

} // namespace orvane
