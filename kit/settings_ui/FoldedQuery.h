#pragma once

#include <string>
#include <string_view>

namespace orvane {

// A search text folded once for many containment tests, ignoring case and accents exactly as
// base::localizedStandardContains does. Latin letters and the Russian alphabet are folded in
// place; any other text takes the full Unicode path.
class FoldedQuery {
public:
    explicit FoldedQuery(std::string_view query);

    const std::string& text() const { return query_; }
    // Whether `text` contains the query; an empty query is contained nowhere.
    bool foundIn(std::string_view text) const;

private:
    std::string query_;
    std::u16string folded_;
    bool fast_ = false;
};

} // namespace orvane
