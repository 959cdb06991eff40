/*
 * Exercises the stores for actions, snippets and emoji, comparing the list a store holds in memory
 * with the rows read back through f.db(). Failures are provoked by refused writes, a trigger, or a
 * renamed or dropped table, to see what then stays in memory, which hooks run and which error text
 * appears. A store reads its data when it is constructed, so whatever that first reading should
 * meet must be prepared before.
 */
#include "app/stores/ActionsStore.h"
#include "app/stores/EmojiStore.h"
#include "app/stores/SnippetsStore.h"
#include "base/Json.h"
#include "tests/app/stores/StoreTesting.h"

#include <gtest/gtest.h>

using namespace lexora;

namespace {

std::vector<std::string> ids(const std::vector<AIAction>& actions)
{
    std::vector<std::string> out;
    for (const AIAction& a : actions)
        out.push_back(a.id);
    return out;
}

std::vector<std::string> titles(const ActionsStore& store)
{
    std::vector<std::string> out;
    for (const AIAction& a : store.all.get())
        out.push_back(a.title);
    return out;
}

// The same heart with and without the variation selector U+FE0F. The emoji store treats both as
// one emoji, but the strings differ, so a test can tell which form was kept.
const std::string kHeart = "\u2764\uFE0F";
const std::string kPlainHeart = "\u2764";

} // namespace

TEST(ActionsStore, MovingKeepsTheMovedInOrderBeforeTheDestination)
{
    const std::vector<std::string> abcd{"A", "B", "C", "D"};
    struct Case {
        // A set, so the moved items keep their list order whatever order they were chosen in.
        std::set<size_t> from;
        // Counted in the list before anything is taken out; the list's size means the end. Moving
        // 0 and 3 to 2 lifts A and D out of A B C D and puts them before C, which gives B A D C.
        size_t to;
        std::vector<std::string> expected;
    } cases[] = {
        {{0}, 2, {"B", "A", "C", "D"}},
        {{3}, 0, {"D", "A", "B", "C"}},
        {{1, 2}, 0, {"B", "C", "A", "D"}},
        {{0}, 4, {"B", "C", "D", "A"}},
        {{0, 3}, 2, {"B", "A", "D", "C"}},
        {{}, 1, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionsStore::moved(abcd, c.from, c.to), c.expected) << c.to;

    test::StorageFixture f;
    ActionsStore store(*f.storage);
    auto before = ids(store.all.get());
    store.move({0}, before.size());
    auto after = ids(store.all.get());
    EXPECT_EQ(after, ActionsStore::moved(before, {0}, before.size()));
    for (size_t i = 0; i < store.all->size(); ++i)
        EXPECT_EQ(store.all.get()[i].sortOrder, int64_t(i)) << "the stored order is renumbered";
}

TEST(ActionsStore, DuplicatesLandRightAfterTheirSource)
{
    test::StorageFixture f;
    ActionsStore store(*f.storage);
    size_t count = store.all->size();
    // Copies, because the list these elements live in changes with each duplicate() below.
    const AIAction first = store.all->front(), last = store.all->back();

    auto copy = store.duplicate(first.id);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title, first.title + " (копия)");
    EXPECT_NE(copy->id, first.id);
    EXPECT_EQ(store.all.get()[1].id, copy->id);
    EXPECT_EQ(store.all->size(), count + 1);

    auto copyOfCopy = store.duplicate(copy->id);
    EXPECT_EQ(copyOfCopy->title, first.title + " (копия) (копия)");
    auto lastCopy = store.duplicate(last.id);
    EXPECT_EQ(store.all->back().id, lastCopy->id);

    auto written = f.db().actions().size();
    EXPECT_EQ(store.duplicate(base::newUUID()), std::nullopt);
    EXPECT_EQ(f.db().actions().size(), written);
}

TEST(ActionsStore, TheDeletionHookFollowsOnlyAStoredDeletion)
{
    test::StorageFixture f;
    ActionsStore store(*f.storage);
    std::vector<std::string> deleted;
    store.onDeleted = [&](const std::string& id) { deleted.push_back(id); };

    std::string unknown = base::newUUID();
    store.remove(unknown);
    EXPECT_EQ(deleted, std::vector<std::string>{unknown}) << "an id without a row is no failure";

    const std::string victim = store.all->front().id;
    f.refuseWrites("action");
    store.remove(victim);
    EXPECT_EQ(deleted.size(), 1u) << "a failed deletion keeps the action's hotkeys and panel entries";
    EXPECT_EQ(store.all->front().id, victim);
    EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось удалить действие: "));
    EXPECT_GE(test::StorageFixture::logged("База: не удалось удалить действие: "), 1);

    f.allowWrites("action");
    store.remove(victim);
    EXPECT_EQ(deleted.back(), victim);
    EXPECT_NE(store.all->front().id, victim);
}

TEST(ActionsStore, AFailedWriteRereadsWhatTheDatabaseHolds)
{
    test::StorageFixture f;
    ActionsStore store(*f.storage);
    AIAction changed = store.all->front();
    changed.title = "Changed";
    f.refuseWrites("action");
    store.all.set({changed}); // a direct assignment stays in memory
    // The refused save makes the store read the table again, so the single "Changed" entry gives
    // way to the database's full list.
    store.save(changed);
    EXPECT_EQ(titles(store), [&] {
        std::vector<std::string> t;
        for (const AIAction& a : f.db().actions())
            t.push_back(a.title);
        return t;
    }());
    EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось сохранить действие: "));
    // Writes are still refused, so move() and duplicate() fail too, each with its own error text.
    store.move({0}, 2);
    EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось изменить порядок: "));
    auto copy = store.duplicate(store.all->front().id);
    EXPECT_TRUE(copy) << "the copy is returned although it was not stored";
    EXPECT_FALSE(store.action(copy->id));
    EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось скопировать действие: "));
}

TEST(ActionsStore, LooksUpAndFiltersTheList)
{
    test::StorageFixture f;
    ActionsStore store(*f.storage);
    AIAction off = store.all->front();
    off.isEnabled = false;
    store.save(off);
    EXPECT_EQ(store.action(off.id), off);
    EXPECT_EQ(store.action(base::newUUID()), std::nullopt);
    // Holds because the actions the fixture starts with are enabled; only the one saved above is
    // off.
    EXPECT_EQ(store.enabled().size(), store.all->size() - 1);
}

TEST(SnippetsStore, HooksFollowSavesAndDeletions)
{
    test::StorageFixture f;
    SnippetsStore store(*f.storage);
    std::vector<std::string> calls;
    // The returned handle keeps the listener subscribed, so it has to live as long as the test.
    auto changes = store.subscribe([&] { calls.push_back("change"); });
    store.onDeleted = [&](const std::string&) { calls.push_back("deleted"); };

    Snippet snippet{base::newUUID(), ";sig", "Best", true};
    store.save(snippet);
    EXPECT_EQ(calls, std::vector<std::string>{"change"});
    EXPECT_NE(std::find(store.all->begin(), store.all->end(), snippet), store.all->end());

    calls.clear();
    f.refuseWrites("snippet");
    // The refused deletion still announces a change, although the snippet stays in the list.
    store.remove(snippet.id);
    EXPECT_EQ(calls, std::vector<std::string>{"change"}) << "no deletion hook after a failed deletion";
    EXPECT_NE(std::find(store.all->begin(), store.all->end(), snippet), store.all->end());
    EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось удалить сниппет: "));

    calls.clear();
    f.allowWrites("snippet");
    store.remove(snippet.id);
    // The change is announced before the deletion hook runs.
    EXPECT_EQ(calls, (std::vector<std::string>{"change", "deleted"}));
    EXPECT_EQ(std::find(store.all->begin(), store.all->end(), snippet), store.all->end());
}

// A row the sqlite3 shell wrote with datetime('now') hides no other snippet: it is passed over and
// named in the log once, however often the list is read again, and the storage shows no failure.
TEST(SnippetsStore, ARowWrittenByAnotherToolIsPassedOverAndNamedOnce)
{
    test::StorageFixture f;
    const std::string id = base::newUUID();
    f.sql("INSERT INTO snippet (id, keyword, text, isEnabled, createdAt, updatedAt) VALUES ('" + id
        + "', ';руками', 't', 1, datetime('now'), datetime('now'))");
    const std::string named = "База: сниппет «;руками» (" + id + ") пропущен";
    const long before = test::StorageFixture::logged(named);
    // Meets the foreign row on its first reading; the save below leads to another, and a log line
    // per reading would raise the count by more than one.
    SnippetsStore store(*f.storage);
    store.save({base::newUUID(), ";sig", "Best", true});
    std::vector<std::string> keywords;
    for (const Snippet& snippet : store.all.get())
        keywords.push_back(snippet.keyword);
    EXPECT_EQ(keywords, (std::vector<std::string>{";sig", ";время", ";дата"}));
    EXPECT_EQ(test::errorText(*f.storage), "<none>");
    EXPECT_EQ(test::StorageFixture::logged(named), before + 1);
}

TEST(SnippetsStore, EveryListenerHearsAChangeWhileItHoldsItsSubscription)
{
    test::StorageFixture f;
    SnippetsStore store(*f.storage);
    std::vector<std::string> calls;
    auto matcher = store.subscribe([&] { calls.push_back("matcher"); });
    auto page = store.subscribe([&] { calls.push_back("page"); });

    Snippet snippet{base::newUUID(), ";sig", "Best", true};
    store.save(snippet);
    EXPECT_EQ(calls, (std::vector<std::string>{"matcher", "page"}));

    calls.clear();
    page.reset();
    store.remove(snippet.id);
    EXPECT_EQ(calls, std::vector<std::string>{"matcher"});
}

TEST(SnippetsStore, KeywordsAreTakenByTrimmedExactText)
{
    test::StorageFixture f;
    SnippetsStore store(*f.storage);
    Snippet mine{base::newUUID(), ";addr", "x", false};
    store.save(mine);
    store.save({base::newUUID(), "\u00e9t\u00e9", "x", true});
    // Spaces, tabs and U+00A0 around the keyword are ignored, but a line feed is not, so ";addr\n"
    // counts as free. Case matters, and an empty keyword is free.
    struct Case {
        std::string keyword;
        // The snippet whose own keyword doesn't count, so that one being edited doesn't clash with
        // itself.
        std::optional<std::string> except;
        bool taken;
    } cases[] = {
        {";addr", std::nullopt, true},
        {";addr", mine.id, false},
        {";addr ", std::nullopt, true},
        {"\t;addr\u00a0", std::nullopt, true},
        {";addr\n", std::nullopt, false},
        {";ADDR", std::nullopt, false},
        {"e\u0301te\u0301", std::nullopt, true}, // canonically the same
        {"", std::nullopt, false},
        {";дата", std::nullopt, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.isKeywordTaken(c.keyword, c.except), c.taken) << "'" << c.keyword << "'";
}

TEST(EmojiStore, PinsAreMatchedByKey)
{
    test::StorageFixture f;
    EmojiStore store(*f.storage);
    EXPECT_EQ(store.pinned->size(), 8u);
    EXPECT_EQ(store.stored(kPlainHeart), kHeart);
    // The pinned form has the selector and the argument doesn't; matching by key makes this an
    // unpin and not a second pin.
    store.togglePin(kPlainHeart);
    EXPECT_EQ(store.stored(kHeart), std::nullopt) << "the pinned form was unpinned";
    EXPECT_EQ(store.pinned->size(), 7u);

    store.place("🦊", 1);
    EXPECT_EQ(store.pinned.get()[1], "🦊");
    EXPECT_EQ(store.pinned.get(), f.db().pinnedEmoji());
    // Position 100 lies past the end and lands on the last place; -5 below lands on the first. The
    // heart is a new pin here and is stored without the selector, and the later move with the
    // selector keeps that form.
    store.place(kPlainHeart, 100);
    EXPECT_EQ(store.pinned->back(), kPlainHeart) << "kept in the form passed";
    store.place(kHeart, -5);
    EXPECT_EQ(store.pinned->front(), kPlainHeart) << "moved in its pinned form";
    EXPECT_EQ(store.pinned.get(), f.db().pinnedEmoji());
}

TEST(EmojiStore, PlacingANewPinIsOneTransaction)
{
    test::StorageFixture f;
    EmojiStore store(*f.storage);
    auto before = store.pinned.get();
    // The trigger blocks updates but not inserts, so adding the pin succeeds and the ordering
    // after it fails. Without one transaction around both, the database would keep a ninth pin.
    f.sql("CREATE TRIGGER refuse BEFORE UPDATE ON pinnedEmoji BEGIN SELECT RAISE(ABORT, 'refused'); END");
    store.place("🦊", 0);
    EXPECT_EQ(store.pinned.get(), before);
    EXPECT_EQ(f.db().pinnedEmoji(), before) << "the pin was rolled back with the failed ordering";
    EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось закрепить эмодзи: "));
    // This one is already pinned, so place() only reorders and the failure has the other error
    // text.
    store.place(before[2], 0);
    EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось изменить порядок эмодзи: "));
    EXPECT_EQ(store.pinned.get(), before);
}

TEST(EmojiStore, UseCountsShareOneKey)
{
    test::StorageFixture f;
    // The two forms of the heart add up under the one without the selector: 2 + 3 = 5. The two
    // uses recorded below, one in each form, bring it to 7.
    f.db().setSetting("emoji.usage", "{\"\u2764\uFE0F\":2,\"\u2764\":3,\"👍\":1}");
    EmojiStore store(*f.storage);
    EXPECT_EQ(store.usage.get(), (std::map<std::string, int64_t>{{kPlainHeart, 5}, {"👍", 1}}));
    store.recordUse(kHeart);
    store.recordUse(kPlainHeart);
    EXPECT_EQ(store.usage.get().at(kPlainHeart), 7);
    auto stored = base::parseJson(*f.db().setting("emoji.usage"));
    EXPECT_EQ((*stored)[kPlainHeart], 7);
    store.resetUsage();
    EXPECT_EQ(f.db().setting("emoji.usage"), "{}");
}

TEST(EmojiStore, CountsThatFailedToReadAreMergedNotOverwritten)
{
    test::StorageFixture f;
    f.db().setSetting("emoji.usage", "{\"👍\":10}");
    // With the table renamed the counts can't be read or written, so the first use of 👍 is kept in
    // memory as 1.
    f.sql("ALTER TABLE setting RENAME TO hidden");
    EmojiStore store(*f.storage);
    store.recordUse("👍");
    EXPECT_EQ(store.usage.get().at("👍"), 1);
    f.sql("ALTER TABLE hidden RENAME TO setting");
    EXPECT_EQ(f.db().setting("emoji.usage"), "{\"👍\":10}");
    // The table is back, so this use merges the stored counts with those in memory: 10 + 1 = 11
    // for 👍, and 1 for 🔥. Writing the memory counts alone would lose the 10.
    store.recordUse("🔥");
    EXPECT_EQ(store.usage.get(), (std::map<std::string, int64_t>{{"👍", 11}, {"🔥", 1}}));
    auto stored = base::parseJson(*f.db().setting("emoji.usage"));
    EXPECT_EQ((*stored)["👍"], 11);
}

TEST(EmojiStore, AFailedReadLeavesNoPins)
{
    test::StorageFixture f;
    // Dropped before the store is built, as construction does the reading. The failure gives an
    // empty list and an error text.
    f.sql("DROP TABLE pinnedEmoji");
    EmojiStore store(*f.storage);
    EXPECT_TRUE(store.pinned->empty());
    EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось прочитать эмодзи: "));
}

TEST(EmojiStore, PlacingAPinTheListMissedKeepsItPinned)
{
    test::StorageFixture f;
    EmojiStore store(*f.storage);
    // The list in memory no longer shows a pin the database holds.
    store.pinned.set({"👍"});
    // 🔥 isn't in the list, yet its row exists, so pinning it by a toggle would delete that row.
    // The row has to stay and move to the front.
    store.place("🔥", 0);
    EXPECT_EQ(store.pinned.get(), (std::vector<std::string>{"🔥", "👍"}));
    auto stored = f.db().pinnedEmoji();
    EXPECT_EQ(std::count(stored.begin(), stored.end(), "🔥"), 1) << "placed, not unpinned";
    EXPECT_EQ(stored.front(), "🔥");
}
