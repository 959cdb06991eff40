#pragma once

#include "core/panel/PanelItem.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace lexora {

// How a row ranks against the search text, and the two orders of the visible rows. Pure; any
// thread. Nothing is cached: the score is recomputed for every row at every keystroke.
namespace PanelSearch {

// 4: the title begins with the query; 3: a word of the title (a run of letters and digits)
// does; 2: the title contains it; 1: the body does; 0 otherwise and for a blank query. The
// query is trimmed of spaces and tabs; both sides are lower-cased.
double score(std::string_view query, std::string_view title, std::optional<std::string_view> body);
// The same for texts already folded with `SearchText::folded` (the query also trimmed), so that
// a list searched at every keystroke folds its titles and bodies once.
double scoreFolded(std::string_view query, std::string_view title, std::optional<std::string_view> body);

// Without a search text: by section in their declared order, then by position in `rows`.
std::vector<PanelItem> bySection(std::vector<PanelItem> rows);

// A shown row of a search: its score with the bonuses, and its position in the full row list.
struct ScoredItem {
    PanelItem item;
    double score = 0;
    size_t position = 0;
};
// With a search text: the higher score first, then the lower position.
std::vector<PanelItem> byScore(std::vector<ScoredItem> rows);

} // namespace PanelSearch
} // namespace lexora
