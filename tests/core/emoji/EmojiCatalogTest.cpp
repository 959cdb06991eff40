/*
 * Checks the emoji catalog on small hand-made lists: lookup by a key free of variation selectors,
 * word search with its ranking and limit, ordering by use counts, grouping by id, and decoding of
 * JSON text. Most tests build a catalog from the same six records, whose order decides the
 * expected order of results wherever nothing ranks one record above another. Lookups give back
 * pointers to records, so the catalog or list has to stay alive while a result is compared.
 */
#include "core/emoji/EmojiCatalog.h"

#include <gtest/gtest.h>

using lexora::Emoji;
using lexora::EmojiCatalog;

namespace {

// Ends in U+FE0F, the selector that asks for the coloured form; the same heart often arrives
// without it.
const std::string kHeart = "\u2764\uFE0F";
// Here the selector stands in the middle, before the joiner U+200D, so a key that only trimmed the
// end of the text would not match.
const std::string kRainbowFlag = "\U0001F3F3\uFE0F\u200D\U0001F308";

// Catalog order: A, heart, cat face, cat, café, flag.
std::vector<Emoji> records()
{
    return {
        {"😀", 0, "широко улыбается", "grinning face", {"лицо", "улыбка"}},
        {kHeart, 8, "красное сердце", "red heart", {"любовь"}},
        {"🐱", 3, "морда кошки", "cat face", {"питомец"}},
        {"🐈", 3, "кошка", "cat", {"питомец"}},
        {"☕", 4, "горячий напиток", "hot beverage", {"caf\u00E9"}},
        {kRainbowFlag, 9, "радужный флаг", "rainbow flag", {}},
    };
}

// Copies the texts out of the records so that a failed comparison prints emoji instead of
// addresses, and so that equality means equal text and not the same object.
std::vector<std::string> texts(const std::vector<const Emoji*>& list)
{
    std::vector<std::string> out;
    for (const Emoji* emoji : list)
        out.push_back(emoji->e);
    return out;
}

} // namespace

TEST(EmojiCatalog, KeyDropsEveryVariationSelector)
{
    EXPECT_EQ(Emoji::key(kHeart), "\u2764");
    EXPECT_EQ(Emoji::key(kRainbowFlag), "\U0001F3F3\u200D\U0001F308");
    EmojiCatalog catalog(records());
    // Both spellings lead to the one record, and the record still holds the full form with its
    // selector: the key serves the lookup and never replaces the text to insert.
    for (std::string form : {kHeart, std::string("\u2764")})
        EXPECT_EQ(catalog.emoji(form)->e, kHeart);
    EXPECT_EQ(catalog.emoji("\U0001F3F3\u200D\U0001F308")->e, kRainbowFlag);
    // An emoji that no record holds gives an empty result, which callers have to check before they
    // use it.
    EXPECT_FALSE(catalog.emoji("🦊"));
}

TEST(EmojiCatalog, Search)
{
    EmojiCatalog catalog(records());
    struct Row {
        std::string query;
        std::vector<std::string> found;
    };
    // Traced for "кош": "морда кошки" and "кошка" both have a word that begins so, but only the
    // second is a name that begins so, hence the cat comes before the cat face that precedes it in
    // the catalog. For "cat" both English names begin with the word, and catalog order stands.
    const Row rows[] = {
        // A later word of a name, in capitals; never the middle of a word.
        {"УЛЫБАЕТСЯ", {"😀"}},
        {"лыбается", {}},
        {"улыбка", {"😀"}},
        // Every word must match, each anywhere in the names or keywords.
        {"кошка питомец", {"🐈"}},
        {"кошка собака", {}},
        // A name beginning with the first word lifts its record over earlier ones.
        {"кош", {"🐈", "🐱"}},
        {"cat", {"🐱", "🐈"}},
        // Only the first word decides: the cat's name begins with the second one.
        {"питомец кош", {"🐱", "🐈"}},
        {"  \t", {"😀", kHeart, "🐱", "🐈", "☕", kRainbowFlag}},
        // Canonically equivalent forms match; a letter never matches inside an accented one.
        {"cafe\u0301", {"☕"}},
        {"caf", {"☕"}},
        {"cafe", {}},
    };
    // The limit of 200 is far above six records, so nothing here is cut and the rows show matching
    // and ranking alone.
    for (const Row& row : rows)
        EXPECT_EQ(texts(catalog.search(row.query, 200)), row.found) << row.query;
}

TEST(EmojiCatalog, SearchLimit)
{
    EmojiCatalog catalog(records());
    // The cut comes after the ranking: the one result is the cat, fourth in the catalog, and not
    // the cat face, which matches too and stands third.
    EXPECT_EQ(texts(catalog.search("кош", 1)), std::vector<std::string>{"🐈"});
    EXPECT_EQ(texts(catalog.search("питомец", 1)), std::vector<std::string>{"🐱"});
    EXPECT_TRUE(catalog.search("кош", 0).empty());
    EXPECT_EQ(catalog.search(" ", 1).size(), 6u) << "no words: the whole catalog, not cut";
}

TEST(EmojiCatalog, ByUsage)
{
    // The list is a named variable because the result points at its records; they must live until
    // the texts are copied out.
    std::vector<Emoji> list = {{"A", 0, "", "", {}}, {"B", 0, "", "", {}}, {"C", 0, "", "", {}},
        {"D", 0, "", "", {}}, {kHeart, 0, "", "", {}}};
    struct Row {
        std::map<std::string, int64_t> counts;
        std::vector<std::string> order;
    };
    // Higher counts come first, while equal counts and unused emoji keep the order of the list.
    // Zero and negative counts are the same as none: with B at 0, D at -1 and C at 1, only C
    // moves. The last row counts the heart without its selector, so counts are matched by key.
    const Row rows[] = {
        {{}, {"A", "B", "C", "D", kHeart}},
        {{{"C", 3}, {"A", 5}}, {"A", "C", "B", "D", kHeart}},
        {{{"C", 2}, {"A", 2}}, {"A", "C", "B", "D", kHeart}},
        {{{"B", 0}, {"D", -1}, {"C", 1}}, {"C", "A", "B", "D", kHeart}},
        {{{"\u2764", 1}}, {kHeart, "A", "B", "C", "D"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(texts(EmojiCatalog::byUsage(list, row.counts)), row.order);
}

TEST(EmojiCatalog, GroupsByAscendingIdWithTitles)
{
    std::vector<Emoji> list = records();
    // Group 2 is added after group 9 to show that the order follows the id and not the first
    // appearance. Neither 2 nor 42 has a title of its own; they share the fallback title yet
    // remain two groups.
    list.push_back({"🏻", 2, "светлый тон кожи", "light skin tone", {}});
    list.push_back({"?", 42, "", "", {}});
    EmojiCatalog catalog(std::move(list));
    std::vector<std::pair<int, std::string>> groups;
    for (const lexora::EmojiGroup& group : catalog.groups())
        groups.emplace_back(group.id, group.title);
    EXPECT_EQ(groups,
        (std::vector<std::pair<int, std::string>>{{0, "Смайлики и эмоции"}, {2, "Другое"},
            {3, "Животные и природа"}, {4, "Еда и напитки"}, {8, "Символы"}, {9, "Флаги"}, {42, "Другое"}}));
    // Index 2 is the group with id 3, after the groups 0 and 2. The size is asserted first because
    // the next lines index into the list.
    ASSERT_EQ(catalog.groups()[2].emoji.size(), 2u);
    EXPECT_EQ(catalog.groups()[2].emoji[0]->e, "🐱");
    EXPECT_EQ(catalog.groups()[2].emoji[1]->e, "🐈");
}

TEST(EmojiCatalog, TheFirstOfTwoRecordsWithOneKeyIsFound)
{
    // Without the selector both texts give the same key. The lookup keeps the first record, but
    // the second is not thrown away: it still counts in all() and can be found by its name.
    EmojiCatalog catalog({{"\u263A", 0, "первый", "", {}}, {"\u263A\uFE0F", 0, "второй", "", {}}});
    EXPECT_EQ(catalog.emoji("\u263A\uFE0F")->ru, "первый");
    EXPECT_EQ(catalog.all().size(), 2u);
    EXPECT_EQ(catalog.search("второй", 10).size(), 1u);
}

TEST(EmojiCatalog, Decode)
{
    struct Row {
        const char* what;
        std::string json;
        size_t records;
    };
    // Decoding is all or nothing: a good record followed by a bad element gives an empty list, not
    // one record. An empty result therefore stands for a refused text as well as for a valid empty
    // list.
    const std::string good = R"({"e":"😀","g":0,"ru":"улыбка","en":"smile","t":["лицо"]})";
    const Row rows[] = {
        {"empty list", "[]", 0},
        {"one record", "[" + good + "]", 1},
        {"members of other names, nested too",
            R"([{"x":{"e":1,"y":[{}]},"e":"😀","g":0,"ru":"","en":"","t":[],"z":null}])", 1},
        {"a missing keyword list", "[" + good + R"(,{"e":"😀","g":0,"ru":"","en":""}])", 0},
        {"a group that is a string", R"([{"e":"😀","g":"0","ru":"","en":"","t":[]}])", 0},
        {"a fractional group", R"([{"e":"😀","g":0.5,"ru":"","en":"","t":[]}])", 0},
        {"a keyword that is a number", R"([{"e":"😀","g":0,"ru":"","en":"","t":[1]}])", 0},
        {"a name that is null", R"([{"e":"😀","g":0,"ru":null,"en":"","t":[]}])", 0},
        {"an element that is no object", "[" + good + ",5]", 0},
        {"an object, not a list", good, 0},
        {"not JSON", "[" + good, 0},
        {"nothing", "", 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EmojiCatalog::decode(row.json).size(), row.records) << row.what;
    auto decoded = EmojiCatalog::decode("[" + good + "]");
    EXPECT_EQ(decoded.front(), (Emoji{"😀", 0, "улыбка", "smile", {"лицо"}}));
}
