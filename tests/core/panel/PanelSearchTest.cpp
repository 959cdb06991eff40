/*
 * Checks how a search query ranks panel rows and when a result is pasted without asking. Tables of
 * query, title and optional body go through PanelSearch::score, whose expected results form a
 * ladder: 4 when the title begins with the query, 3 when a later word does, 2 for a place inside
 * the title that begins no word, 1 for a hit in the body alone, 0 for none. Hand-built rows then
 * go through the section order and the score order and are compared by title. The last tests pin
 * the raw numbers of the sections and the decisions of AutoPastePolicy.
 */
#include "core/panel/PanelSearch.h"
#include "core/panel/AutoPastePolicy.h"

#include <gtest/gtest.h>

using namespace lexora;
using Section = PanelItem::Section;

namespace {

// Owns its strings, so the views that expectScores makes of them stay valid during the call.
struct ScoreCase {
    std::string query;
    std::string title;
    std::optional<std::string> body;
    double score;
};

// N is deduced from the array, so a table can grow without a count to keep in step. The doubles
// are compared exactly, which works because the expected scores are small whole numbers.
template <size_t N> void expectScores(const ScoreCase (&cases)[N])
{
    for (const ScoreCase& c : cases) {
        // A missing body stays missing instead of becoming an empty view, so score is told the
        // difference.
        std::optional<std::string_view> body;
        if (c.body)
            body = *c.body;
        EXPECT_EQ(PanelSearch::score(c.query, c.title, body), c.score)
            << "«" << c.query << "» in «" << c.title << "»";
    }
}

// The title also makes the id, so rows with different titles get different ids. The other fields
// are fixed fillers.
PanelItem row(std::string title, Section section)
{
    return {PanelItemID::dynamic(title), section, title, std::nullopt, "star", PanelItem::Kind::stats(),
        std::nullopt};
}

// Keeps the order of the items, so comparing the result with a list of strings checks a sort and
// prints readably when it fails.
std::vector<std::string> titles(const std::vector<PanelItem>& items)
{
    std::vector<std::string> out;
    for (const PanelItem& item : items)
        out.push_back(item.title);
    return out;
}

} // namespace

// Spaces and tabs at the edges of the query are dropped and case is ignored, so " верх " scores 4
// on "ВЕРХНИЙ РЕГИСТР". A query of spaces alone counts as empty and scores 0. In "a2 b22 2" three
// places inside words come before the one that begins a word, and that last one decides: 3.
TEST(PanelSearch, Score)
{
    const ScoreCase cases[] = {
        {"пер", "Перевести", std::nullopt, 4},
        {"пер", "Убрать переносы строк", std::nullopt, 3},
        {"нос", "Убрать переносы строк", std::nullopt, 2},
        {" верх ", "ВЕРХНИЙ РЕГИСТР", std::nullopt, 4},
        {"\tрег", "ВЕРХНИЙ РЕГИСТР", std::nullopt, 3},
        {"   ", "Перевести", std::nullopt, 0},
        {"", "Перевести", std::string("Перевести"), 0},
        {"xyz", "Перевести", std::string("Подпись"), 0},
        {"адрес", ";адр", std::string("Москва, адрес офиса"), 1},
        {"адрес", ";адр", std::nullopt, 0},
        // Line breaks are not trimmed, so this query is found nowhere.
        {"пер\n", "Перевести", std::nullopt, 0},
        // A word ends at punctuation: the query runs past it and only the title contains it.
        {"abc-d", "x abc-def", std::nullopt, 2},
        {"-d", "abc-def", std::nullopt, 2},
        {"e d", "Codeditor", std::nullopt, 0},
        {"2", "Шаг 2 из 3", std::nullopt, 3},
        // The first place the query stands is inside a word; a later one begins a word.
        {"пер", "Супер перевод", std::nullopt, 3},
        {"2", "a2 b22 2", std::nullopt, 3},
        {"пер", "Супер суперперевод", std::nullopt, 2},
        // A combining accent belongs to the letter before it, so the word goes on through it.
        {"пер", "Те\u0301пер", std::nullopt, 2},
        {"пер", "Те\u0301 пер", std::nullopt, 3},
        {"ёж", "Ёжик", std::nullopt, 4},
        {"е", "Ёжик", std::nullopt, 0},
        // The full mapping: a capital sigma at the end of a word lowers to the final form.
        {"ΟΔΟΣ", "οδος", std::nullopt, 4},
        {"straße", "STRAẞE", std::nullopt, 4},
    };
    expectScores(cases);
}

TEST(PanelSearch, ComparesWholeCharactersAndCanonicalForms)
{
    // One text in two encodings: é as a single code point, or e followed by a combining accent.
    // The score must not depend on which form the query or the title uses.
    const std::string cafeComposed = "Caf\u00E9 menu";
    const std::string cafeDecomposed = "Cafe\u0301 menu";
    const ScoreCase cases[] = {
        {"e", "Cafe\u0301", std::nullopt, 0},
        {"cafe", cafeDecomposed, std::nullopt, 0},
        {"cafe", cafeComposed, std::nullopt, 0},
        {"caf\u00E9", cafeDecomposed, std::nullopt, 4},
        {"cafe\u0301", cafeComposed, std::nullopt, 4},
        {"CAFE\u0301", cafeComposed, std::nullopt, 4},
        {"\u00E9", cafeDecomposed, std::nullopt, 2},
        {"\u0301", cafeDecomposed, std::nullopt, 0},
        {"menu", cafeDecomposed, std::nullopt, 3},
        {"и", "Й\u0446", std::nullopt, 0},
        {"и\u0306", "Й", std::nullopt, 4},
        {"e", "x", std::string("Cafe\u0301"), 0},
        {"\u00E9", "x", std::string("Cafe\u0301"), 1},
        // A flag is one character: half of it matches nothing.
        {"\U0001F1F7", "\U0001F1F7\U0001F1FA флаг", std::nullopt, 0},
        {"\U0001F1F7\U0001F1FA", "мой \U0001F1F7\U0001F1FA", std::nullopt, 2},
    };
    expectScores(cases);
}

// The two smart rows share a section and must keep their input order, so the sort has to be
// stable.
TEST(PanelSearch, WithoutASearchRowsGoBySectionThenPosition)
{
    std::vector<PanelItem> rows
        = {row("other", Section::other), row("smart 1", Section::smart), row("recent", Section::recent),
            row("smart 2", Section::smart), row("pinned", Section::pinned), row("calc", Section::calculator)};
    EXPECT_EQ(titles(PanelSearch::bySection(rows)),
        (std::vector<std::string>{"calc", "pinned", "recent", "smart 1", "smart 2", "other"}));
}

// Each entry gives a row, its total score and its position. "recent" leads with 3 + 1.5 - 0.1 =
// 4.4, and "weak" and "unavailable" tie at 1, where position 0 goes before 2. The section has no
// say here.
TEST(PanelSearch, WithASearchRowsGoByScoreThenPosition)
{
    // A pinned row matching inside its title (2 + 2.0) ties with a title that begins with the
    // query (4): the lower position wins.
    std::vector<PanelSearch::ScoredItem> rows = {
        {row("starts", Section::ai), 4, 3},
        {row("pinned", Section::pinned), 2 + 2.0, 1},
        {row("weak", Section::ai), 1, 0},
        {row("recent", Section::recent), 3 + 1.5 - 0.1, 5},
        {row("unavailable", Section::ai), 4 - 3.0, 2},
    };
    EXPECT_EQ(titles(PanelSearch::byScore(rows)),
        (std::vector<std::string>{"recent", "pinned", "starts", "weak", "unavailable"}));
}

// Tries both ends of the range, 0 and 8, and the numbers just outside it, which give nothing
// instead of a section.
TEST(PanelSearch, SectionsByRawValue)
{
    EXPECT_EQ(PanelItem::sectionFromRawValue(0), Section::calculator);
    EXPECT_EQ(PanelItem::sectionFromRawValue(2), Section::recent);
    EXPECT_EQ(PanelItem::sectionFromRawValue(8), Section::other);
    EXPECT_EQ(PanelItem::sectionFromRawValue(-1), std::nullopt);
    EXPECT_EQ(PanelItem::sectionFromRawValue(9), std::nullopt);
}

TEST(AutoPastePolicy, ShouldPaste)
{
    struct Row {
        ResultMode mode;
        bool hasSelection;
        bool fromClipboard;
        std::optional<bool> isEditable;
        bool paste;
    };
    // Each auto_ row after the first changes one condition of the first, so a failure points at
    // the condition that was misread. An unknown isEditable counts as not editable for auto_,
    // while replace pastes even then.
    const Row rows[] = {
        {ResultMode::auto_, true, false, true, true},
        {ResultMode::auto_, true, false, std::nullopt, false},
        {ResultMode::auto_, true, false, false, false},
        {ResultMode::auto_, false, false, true, false},
        {ResultMode::auto_, true, true, true, false},
        {ResultMode::replace, false, true, false, true},
        {ResultMode::replace, false, false, std::nullopt, true},
        {ResultMode::preview, true, false, true, false},
        {ResultMode::copy, true, false, true, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(
            AutoPastePolicy::shouldPaste(r.mode, r.hasSelection, r.fromClipboard, r.isEditable), r.paste)
            << rawValue(r.mode) << " " << r.hasSelection << r.fromClipboard << r.isEditable.value_or(-1);
}
