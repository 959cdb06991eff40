#pragma once

#include "kit/settings_ui/FoldedQuery.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QWidget;

namespace orvane {

// One entry of the settings search index: a setting, an action or a snippet, with the section it
// leads to. `control`, when given, builds the live control shown in its result row instead of
// the "Show" button; the results view builds it once per entry and keeps it while searching.
template <class S> struct SettingsSearchItem {
    S section;
    std::string title;
    std::optional<std::string> subtitle;
    std::vector<std::string> keywords;
    std::function<QWidget*()> control;

    // The section's stored name, "|", the title.
    std::string id() const
    {
        std::string out = rawValue(section);
        out += '|';
        out += title;
        return out;
    }

    // The first of title, subtitle (empty when absent) and keywords that contains `query`,
    // ignoring case and accents. The caller trims the query.
    bool matches(std::string_view query) const { return matches(FoldedQuery(query)); }
    bool matches(const FoldedQuery& query) const
    {
        if (query.foundIn(title))
            return true;
        if (subtitle && query.foundIn(*subtitle))
            return true;
        for (const std::string& keyword : keywords)
            if (query.foundIn(keyword))
                return true;
        return false;
    }
};

} // namespace orvane
