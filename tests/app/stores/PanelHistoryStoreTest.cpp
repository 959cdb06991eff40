/*
 * Exercises a store that keeps a pinned list and a recent list of panel items, each saved as a
 * JSON array of keys in its own setting row. Tests seed the rows through the fixture's database,
 * construct the store, which reads them at that moment, then act on it and compare the lists in
 * memory with the text in the rows. Seeding must therefore come before construction: a row edited
 * later does not show up in a list that was read successfully. Failed reads are staged by renaming
 * the table, which hides the rows without losing them.
 */
#include "app/stores/PanelHistoryStore.h"

#include "base/Json.h"
#include "tests/app/stores/StoreTesting.h"

#include <gtest/gtest.h>

using lexora::PanelHistoryStore;
using lexora::PanelItemID;

namespace {

// The UUID is in upper case, the form that keys come out in; the first test loads the same one in
// lower case.
const PanelItemID kTranslate = PanelItemID::aiAction("0F8FAD5B-D9CB-469F-A165-70867728950E");
const PanelItemID kAddress = PanelItemID::snippet("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const PanelItemID kUnique = PanelItemID::transform("uniqueLines");
// A calculation can be recorded as used but not pinned, so this item serves both as a refused pin
// and as an ordinary recent entry.
const PanelItemID kSum = PanelItemID::calculation("2+2");

// A missing row comes back as the single element "<absent>", which keeps a row that was not
// written apart from one holding an empty list. A row that exists must hold a JSON array of
// strings, because the parse result is used unchecked.
std::vector<std::string> stored(test::StorageFixture& f, const std::string& name)
{
    auto text = f.db().setting(name);
    if (!text)
        return {"<absent>"};
    return base::parseJson(*text)->get<std::vector<std::string>>();
}

// Keeps order and repeats, so comparing the result also checks the position and the duplicates of
// each item.
std::vector<std::string> keys(const std::vector<PanelItemID>& ids)
{
    std::vector<std::string> out;
    for (const PanelItemID& id : ids)
        out.push_back(id.key());
    return out;
}

// Goes straight to the database and bypasses the store, so it can plant lists the store would not
// produce itself, such as one with repeats.
void storeList(test::StorageFixture& f, const std::string& name, const std::vector<std::string>& list)
{
    f.db().setSetting(name, base::dumpJson(base::Json(list)));
}

} // namespace

TEST(PanelHistoryStore, LoadsEveryStoredKeyAsItIs)
{
    test::StorageFixture f;
    // Loading neither removes the second "stats" nor drops the unknown "gone.item"; the one thing
    // that changes is the UUID, which gets its upper-case form.
    storeList(f, "panel.pinned", {"stats", "ai.0f8fad5b-d9cb-469f-a165-70867728950e", "gone.item", "stats"});
    // Text that is not JSON gives an empty list and does not disturb the other row.
    f.db().setSetting("panel.recent", "{not json");
    PanelHistoryStore store(*f.storage);
    EXPECT_EQ(keys(store.pinned.get()),
        (std::vector<std::string>{"stats", "ai.0F8FAD5B-D9CB-469F-A165-70867728950E", "gone.item", "stats"}));
    EXPECT_TRUE(store.recent->empty());
    EXPECT_FALSE(store.lastResult.get());
}

TEST(PanelHistoryStore, PinsOnlyWhatCanBePinned)
{
    test::StorageFixture f;
    PanelHistoryStore store(*f.storage);
    // Each of these kinds is refused by togglePin, and a refusal must leave the row absent rather
    // than write an empty list.
    for (const PanelItemID& id : {kSum, PanelItemID::calculator(PanelItemID::CalculatorVariant::full),
             PanelItemID::dynamic("open"), PanelItemID::freeCommand(), PanelItemID::lastResult()})
        store.togglePin(id);
    EXPECT_TRUE(store.pinned->empty());
    EXPECT_EQ(stored(f, "panel.pinned"), std::vector<std::string>{"<absent>"}) << "nothing written";

    // New pins go to the end and a second toggle removes: translate, then translate and
    // uniqueLines, then those two and emoji, and finally translate and emoji.
    store.togglePin(kTranslate);
    store.togglePin(kUnique);
    store.togglePin(PanelItemID::emoji());
    store.togglePin(kUnique);
    EXPECT_EQ(keys(store.pinned.get()), (std::vector<std::string>{kTranslate.key(), "emoji"}));
    EXPECT_EQ(stored(f, "panel.pinned"), keys(store.pinned.get()));
}

TEST(PanelHistoryStore, RecentIsNewestFirstWithoutRepeats)
{
    test::StorageFixture f;
    PanelHistoryStore store(*f.storage);
    // These two kinds are not recorded at all, so the row is still absent after both calls.
    store.recordUse(PanelItemID::dynamic("open"));
    store.recordUse(PanelItemID::freeCommand());
    EXPECT_EQ(stored(f, "panel.recent"), std::vector<std::string>{"<absent>"});

    store.togglePin(kTranslate);
    // Using an item again moves it to the front. The list grows to address, calc, translate, and
    // the last use turns it into translate, address, calc.
    for (const PanelItemID& id : {kTranslate, kSum, kAddress, kTranslate})
        store.recordUse(id);
    EXPECT_EQ(
        keys(store.recent.get()), (std::vector<std::string>{kTranslate.key(), kAddress.key(), "calc:2+2"}));
    EXPECT_EQ(keys(store.pinned.get()), std::vector<std::string>{kTranslate.key()})
        << "the lists are independent";
    EXPECT_EQ(stored(f, "panel.recent"), keys(store.recent.get()));

    // Thirty new uses overflow the limit of 24. The entries t29 down to t6 make 29 - 6 + 1 = 24,
    // so t0 to t5 and the three earlier items have dropped off the end.
    for (int i = 0; i < 30; ++i)
        store.recordUse(PanelItemID::transform("t" + std::to_string(i)));
    ASSERT_EQ(store.recent->size(), 24u);
    EXPECT_EQ(store.recent->front().key(), "tr.t29");
    EXPECT_EQ(store.recent->back().key(), "tr.t6");
    EXPECT_EQ(stored(f, "panel.recent").size(), 24u);
}

// The limit applies when a use is recorded, not when the row is read, so merely opening the store
// does not shorten a longer list.
TEST(PanelHistoryStore, AStoredListOfThirtyIsLoadedWholeAndCutAtTheNextUse)
{
    test::StorageFixture f;
    std::vector<std::string> thirty;
    for (int i = 0; i < 30; ++i)
        thirty.push_back("tr.t" + std::to_string(i));
    storeList(f, "panel.recent", thirty);
    PanelHistoryStore store(*f.storage);
    EXPECT_EQ(keys(store.recent.get()), thirty);
    store.recordUse(kSum);
    std::vector<std::string> expected{"calc:2+2"};
    // One new entry plus the first 23 stored ones make 24; tr.t0 to tr.t22 stay, and tr.t23 to
    // tr.t29 are cut.
    expected.insert(expected.end(), thirty.begin(), thirty.begin() + 23);
    EXPECT_EQ(keys(store.recent.get()), expected);
    EXPECT_EQ(stored(f, "panel.recent"), expected);
}

TEST(PanelHistoryStore, RemoveAndForget)
{
    test::StorageFixture f;
    storeList(f, "panel.pinned", {kTranslate.key(), "stats", kTranslate.key()});
    storeList(f, "panel.recent", {"stats", kAddress.key()});
    PanelHistoryStore store(*f.storage);

    // The marker is planted behind the store's back. If it is still there after a call, that call
    // did not write the row.
    f.db().setSetting("panel.recent", "[\"marker\"]");
    store.removeRecent(kTranslate);
    EXPECT_EQ(stored(f, "panel.recent"), (std::vector<std::string>{"stats", kAddress.key()}))
        << "written even though nothing was removed";

    f.db().setSetting("panel.recent", "[\"marker\"]");
    // Both copies of the id leave the pinned list in one call. The recent list does not hold it,
    // so that row keeps its marker, unlike after removeRecent.
    store.forget(kTranslate);
    EXPECT_EQ(keys(store.pinned.get()), std::vector<std::string>{"stats"});
    EXPECT_EQ(stored(f, "panel.pinned"), std::vector<std::string>{"stats"});
    EXPECT_EQ(stored(f, "panel.recent"), std::vector<std::string>{"marker"})
        << "a list without the id is not written";

    // This id is in the recent list, so now the row is written and the marker gives way to the
    // list held in memory.
    store.forget(kAddress);
    EXPECT_EQ(keys(store.recent.get()), std::vector<std::string>{"stats"});
    EXPECT_EQ(stored(f, "panel.recent"), std::vector<std::string>{"stats"});
}

TEST(PanelHistoryStore, TheLastResultLivesForThisRunOnly)
{
    // The inner scope ends the first store before the second reads the same database. The pin that
    // comes back shows that the rows did carry over, so the missing result is not just a lost
    // database.
    test::StorageFixture f;
    {
        PanelHistoryStore store(*f.storage);
        store.togglePin(kUnique);
        store.lastResult.set(PanelHistoryStore::LastResult{"Перевести", "Hello", false});
    }
    PanelHistoryStore again(*f.storage);
    EXPECT_FALSE(again.lastResult.get());
    EXPECT_EQ(keys(again.pinned.get()), std::vector<std::string>{kUnique.key()});
}

// The rows could not be read at launch: what the user does meanwhile is kept and, once the rows
// can be read, made on the stored lists instead of replacing them.
TEST(PanelHistoryStore, AFailedReadNeverLeadsToAnOverwrite)
{
    test::StorageFixture f;
    storeList(f, "panel.pinned", {"stats", kAddress.key()});
    storeList(f, "panel.recent", {"plain", "append"});
    // With the table renamed, reads of both rows fail while their contents stay intact under the
    // other name.
    f.sql("ALTER TABLE setting RENAME TO hidden");
    PanelHistoryStore store(*f.storage);
    EXPECT_TRUE(store.pinned->empty());
    EXPECT_TRUE(store.recent->empty());

    // One change of each kind is made while the rows are out of reach: a pin, a use and a removal
    // of something the store has not seen.
    store.togglePin(kTranslate);
    store.recordUse(kSum);
    store.forget(PanelItemID::appendToClipboard());
    EXPECT_EQ(keys(store.pinned.get()), std::vector<std::string>{kTranslate.key()});
    EXPECT_EQ(test::errorText(*f.storage), "<none>") << "no write was tried over an unread row";

    f.sql("ALTER TABLE hidden RENAME TO setting");
    EXPECT_EQ(stored(f, "panel.pinned"), (std::vector<std::string>{"stats", kAddress.key()}));

    // The pin of a row the stored list already holds stays a pin.
    store.togglePin(kAddress);
    // The first change after the table returns reads the row and makes the held pins on it:
    // address is already there and keeps its place, and translate is added at the end.
    EXPECT_EQ(
        stored(f, "panel.pinned"), (std::vector<std::string>{"stats", kAddress.key(), kTranslate.key()}));
    EXPECT_EQ(keys(store.pinned.get()), stored(f, "panel.pinned"));

    // The recent row is merged separately, at its own next change. From plain and append, the held
    // use puts calc:2+2 in front, the held forget drops append, and the new use goes first.
    store.recordUse(kUnique);
    EXPECT_EQ(stored(f, "panel.recent"), (std::vector<std::string>{kUnique.key(), "calc:2+2", "plain"}));
    EXPECT_EQ(keys(store.recent.get()), stored(f, "panel.recent"));
}

// Here nothing was changed while the table was away, so there is nothing held back. The first use
// must still read the row again and go in front of "plain", instead of saving a list that holds
// "stats" alone.
TEST(PanelHistoryStore, ARowThatReadsAgainAfterLaunchIsNotReplaced)
{
    test::StorageFixture f;
    storeList(f, "panel.recent", {"plain"});
    f.sql("ALTER TABLE setting RENAME TO hidden");
    PanelHistoryStore store(*f.storage);
    f.sql("ALTER TABLE hidden RENAME TO setting");
    store.recordUse(PanelItemID::stats());
    EXPECT_EQ(stored(f, "panel.recent"), (std::vector<std::string>{"stats", "plain"}));
}
