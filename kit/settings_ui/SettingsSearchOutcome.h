#pragma once

#include "base/TextTrim.h"
#include "kit/settings_ui/SettingsSearchIndex.h"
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
        const std::function<SettingsSearchIndex<S>()>& searchItems)
    {
        SettingsSearchOutcome out;
        out.trimmed = std::string(base::trimmedSpaces(query));
        if (!out.searching()) {
            out.visibleBlocks = blocks;
            return out;
        }
        FoldedQuery folded(out.trimmed);
        if (searchItems) {
            // Only the matches are copied.
            const SettingsSearchIndex<S> index = searchItems();
            for (const SettingsSearchItem<S>& item : index.items())
                if (item.matches(folded))
                    out.found.push_back(item);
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
