/*
 * Exercises AppDatabase through its public calls and checks the stored rows underneath with plain
 * SQL and records. The parameterised tests run twice, on a file and in memory, with a clock that
 * steps on at each reading, so a test can predict the time that the next write will store. They
 * cover the seeds, saving, soft deletion, ordering, pins and settings. The remaining tests need
 * real files: repeated and concurrent opening, permissions, read-only folders, temporary files and
 * a reader killed halfway.
 */
#include "core/storage/AppDatabase.h"
#include "base/Json.h"
#include "core/storage/Connection.h"
#include "core/storage/DatabaseError.h"
#include "core/storage/Record.h"
#include "core/storage/Records.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <future>
#include <optional>
#include <set>
#include <thread>

using namespace lexora;
using namespace std::chrono;

namespace {

// A wall clock that moves one second per reading, so every operation's time is its own.
struct SteppingClock {
    // Shared, so copies of this struct and the functions made by clock() advance one counter. The
    // fixed start makes each run of the tests see the same times.
    std::shared_ptr<int64_t> seconds = std::make_shared<int64_t>(1'700'000'000);
    AppDatabase::Clock clock() const
    {
        // The returned function holds its own share of the counter and may outlive this struct. It
        // returns the value and then steps on, so next() before a write equals the time that the
        // write's first reading gets.
        auto s = seconds;
        return [s] { return DatabaseTime{std::chrono::seconds{(*s)++}}; };
    }
    // The time the next reading will give.
    DatabaseTime next() const { return DatabaseTime{std::chrono::seconds{*seconds}}; }
};

struct Backend {
    const char* name;
    bool file;
};

// Each test starts with a newly made database holding just the seeds.
class AppDatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // The folder does not exist yet, so opening also has to create it.
        db = GetParam().file ? AppDatabase::open(dir / "Lexora", time.clock())
                             : AppDatabase::inMemory(time.clock());
    }
    // Sees deleted rows too, unlike db->actions(), so tests can tell a marked row from a removed
    // one.
    std::vector<ActionRecord> actionRows()
    {
        return db->writer().read(
            [](Connection& c) { return Records::fetchAll<ActionRecord>(c, "ORDER BY id"); });
    }
    std::optional<ActionRecord> actionRow(const std::string& id)
    {
        return db->writer().read([&](Connection& c) { return Records::find<ActionRecord>(c, id); });
    }
    // In rowid order the pin inserted last is at the back, whatever its position or deletion mark.
    std::vector<PinnedEmojiRecord> pinRows()
    {
        return db->writer().read(
            [](Connection& c) { return Records::fetchAll<PinnedEmojiRecord>(c, "ORDER BY rowid"); });
    }
    // The caller picks a position relative to the seeds; fields not set here keep their defaults.
    AIAction makeAction(std::string title, int64_t sortOrder)
    {
        AIAction action;
        action.id = base::newUUID();
        action.title = std::move(title);
        action.prompt = "Do it: {Выделенный текст}";
        action.sortOrder = sortOrder;
        return action;
    }
    // Counts through the public list, so deleted and undecodable rows do not count.
    long listed(const std::string& title)
    {
        auto all = db->actions();
        return std::count_if(all.begin(), all.end(), [&](const AIAction& a) { return a.title == title; });
    }

    // Members are destroyed in reverse order, so the database closes before its folder object
    // goes.
    test::TempDir dir;
    SteppingClock time;
    std::unique_ptr<AppDatabase> db;
};

INSTANTIATE_TEST_SUITE_P(Backends, AppDatabaseTest,
    ::testing::Values(Backend{"file", true}, Backend{"memory", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST_P(AppDatabaseTest, ANewDatabaseHoldsTheSeedsAtOneTime)
{
    std::vector<AIAction> expected = AIAction::defaults();
    // Stable, so that seeds with equal positions keep the order of defaults(), which the listing
    // must also keep.
    std::stable_sort(
        expected.begin(), expected.end(), [](auto& a, auto& b) { return a.sortOrder < b.sortOrder; });
    EXPECT_EQ(db->actions(), expected);

    auto snippets = db->snippets();
    ASSERT_EQ(snippets.size(), 2u);
    EXPECT_EQ(snippets[0].keyword, ";время"); // byte order of the UTF-8 text
    EXPECT_EQ(snippets[0].text, "{Время}");
    EXPECT_EQ(snippets[1].keyword, ";дата");
    EXPECT_TRUE(snippets[0].isEnabled && snippets[1].isEnabled);

    EXPECT_EQ(
        db->pinnedEmoji(), (std::vector<std::string>{"👍", "🙏", "😊", "😂", "\u2764\uFE0F", "🔥", "✅", "🎉"}));
    EXPECT_EQ(db->setting("language"), std::nullopt);

    db->writer().read([](Connection& c) {
        EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(c),
            (std::vector<std::string>{"v1", "v2-readable-variables", "v3-auto-result-mode"}));
        // The clock steps at each reading, so two readings during seeding would leave two
        // different times in this set.
        std::set<std::string> times;
        for (const char* table : {"action", "snippet", "pinnedEmoji"})
            c.forEachRow(std::string("SELECT createdAt, updatedAt, deletedAt FROM \"") + table + "\"", {},
                [&](const Row& row) {
                    times.insert(row.text("createdAt"));
                    times.insert(row.text("updatedAt"));
                    EXPECT_TRUE(row.isNull("deletedAt"));
                });
        EXPECT_EQ(times.size(), 1u) << "every seeded row shares one time";
        EXPECT_EQ(c.fetchInt64("SELECT COUNT(*) FROM setting"), 0);
        // Compares the stored schema text exactly: a changed column, default or quote fails here.
        EXPECT_EQ(c.fetchText("SELECT sql FROM sqlite_master WHERE name = 'snippet'"),
            "CREATE TABLE \"snippet\" (\"id\" TEXT PRIMARY KEY NOT NULL, \"keyword\" TEXT NOT NULL, \"text\" "
            "TEXT "
            "NOT NULL, \"isEnabled\" BOOLEAN NOT NULL DEFAULT 1, \"createdAt\" DATETIME NOT NULL, "
            "\"updatedAt\" "
            "DATETIME NOT NULL, \"deletedAt\" DATETIME)");
        // Indexes that SQLite makes by itself for a primary key have no SQL text, so this counts
        // those created explicitly.
        EXPECT_EQ(
            c.fetchInt64("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), 0);
    });
}

TEST_P(AppDatabaseTest, SavingAnActionInsertsOrRewritesItsRow)
{
    AIAction action = makeAction("Mine", 20);
    action.model = "latest:haiku";
    // Taken right before the save, because a write in between would step the clock on.
    DatabaseTime inserted = time.next();
    db->save(action);
    auto row = actionRow(action.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->payload, base::dumpJson(action.toJson()));
    EXPECT_TRUE(row->payload.starts_with("{\"icon\":")) << "sorted keys: " << row->payload;
    EXPECT_EQ(row->sortOrder, 20);
    EXPECT_EQ(row->createdAt, inserted);
    EXPECT_EQ(row->updatedAt, inserted);
    // Position 20 is past the seeds and puts the action last; -1 further down puts it first.
    EXPECT_EQ(db->actions().back(), action);

    action.title = "Renamed";
    action.sortOrder = -1;
    DatabaseTime updated = time.next();
    db->save(action);
    row = actionRow(action.id);
    EXPECT_EQ(row->sortOrder, -1);
    EXPECT_EQ(row->createdAt, inserted);
    EXPECT_EQ(row->updatedAt, updated);
    EXPECT_EQ(db->actions().front(), action);

    // A deleted action stays deleted when saved again.
    db->deleteAction(action.id);
    action.title = "After deletion";
    db->save(action);
    // Saving writes the new payload but leaves deletedAt alone, so the title is in the row and yet
    // not in the list.
    row = actionRow(action.id);
    EXPECT_TRUE(row->deletedAt);
    EXPECT_NE(row->payload.find("After deletion"), std::string::npos);
    EXPECT_EQ(listed("After deletion"), 0);
}

// Deleting sets deletedAt and updatedAt from one reading and removes no row. Deleting again moves
// both times on.
TEST_P(AppDatabaseTest, SoftDeletionKeepsRowsAndMovesTheTime)
{
    AIAction action = makeAction("Gone", 9);
    db->save(action);
    size_t rowsBefore = actionRows().size();
    DatabaseTime first = time.next();
    db->deleteAction(action.id);
    auto row = actionRow(action.id);
    EXPECT_EQ(row->deletedAt, first);
    EXPECT_EQ(row->updatedAt, first);
    DatabaseTime second = time.next();
    db->deleteAction(action.id);
    EXPECT_EQ(actionRow(action.id)->deletedAt, second);
    EXPECT_EQ(actionRows().size(), rowsBefore);

    auto before = actionRows();
    // Neither an unknown id nor the beginning of a real one may add or remove a row or raise an
    // error.
    db->deleteAction(base::newUUID());
    db->deleteAction(action.id.substr(0, 8)); // no row
    EXPECT_EQ(actionRows().size(), before.size());

    Snippet snippet{base::newUUID(), ";x", "x", true};
    db->save(snippet);
    db->deleteSnippet(snippet.id);
    for (const Snippet& s : db->snippets())
        EXPECT_NE(s.id, snippet.id);
}

TEST_P(AppDatabaseTest, AnUndecodablePayloadIsSkippedUntilSavedAgain)
{
    AIAction action = makeAction("Broken", 3);
    db->save(action);
    // Written past the public calls, which would store valid JSON.
    db->writer().write([&](Connection& c) {
        c.execute("UPDATE action SET payload = 'not json' WHERE id = ?", {action.id});
    });
    EXPECT_EQ(listed("Broken"), 0);
    // The position is also kept inside the payload, so a payload that cannot be read cannot be
    // moved. The call goes on without an error.
    db->reorderActions({action.id});
    EXPECT_EQ(actionRow(action.id)->payload, "not json") << "reordering skips it";
    // Saving replaces the payload under the same id, which brings the action back into the list.
    db->save(action);
    EXPECT_EQ(listed("Broken"), 1);
}

TEST_P(AppDatabaseTest, ReorderingGivesListPositionsInOneTransaction)
{
    auto all = db->actions();
    ASSERT_GE(all.size(), 3u);
    const std::string a = all[0].id, b = all[1].id, c = all[2].id;

    // The cases run one after another on the same database, so each starts from the positions the
    // last one left. An id's position is its index in the list, counted with unknown ids: c comes
    // second and gets 1.
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        std::vector<std::pair<std::string, int64_t>> expected;
    } cases[] = {
        {"swap", {b, a}, {{b, 0}, {a, 1}}},
        {"unknown id uses its position", {base::newUUID(), c}, {{c, 1}}},
        {"empty list", {}, {}},
    };
    for (const Case& k : cases) {
        // A snapshot of all rows, against which the unlisted ones are compared.
        auto before = actionRows();
        DatabaseTime now = time.next();
        db->reorderActions(k.ids);
        for (const auto& [id, position] : k.expected) {
            auto row = actionRow(id);
            EXPECT_EQ(row->sortOrder, position) << k.name;
            EXPECT_EQ(row->action()->sortOrder, position) << k.name << ": payload mirrors the column";
            EXPECT_EQ(row->updatedAt, now) << k.name;
        }
        // Rows not listed keep their order and time.
        for (const ActionRecord& old : before) {
            bool listed = std::find(k.ids.begin(), k.ids.end(), old.id) != k.ids.end();
            if (!listed) {
                EXPECT_EQ(actionRow(old.id)->sortOrder, old.sortOrder) << k.name;
                EXPECT_EQ(actionRow(old.id)->updatedAt, old.updatedAt) << k.name;
            }
        }
    }

    // A failure on the second row leaves the first as it was.
    auto before = actionRow(a);
    // Refuses updates of c alone, so the place of c in the list decides when the failure comes.
    // With {a, c} the row a has already moved from 1 to 0 and must return to 1.
    db->writer().write([&](Connection& conn) {
        conn.execute("CREATE TRIGGER refuse BEFORE UPDATE ON action WHEN OLD.id = '" + c
            + "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
    EXPECT_THROW(db->reorderActions({c, a}), DatabaseError);
    EXPECT_THROW(db->reorderActions({a, c}), DatabaseError);
    EXPECT_EQ(actionRow(a)->sortOrder, before->sortOrder);
    EXPECT_EQ(actionRow(a)->updatedAt, before->updatedAt);
}

TEST_P(AppDatabaseTest, SnippetsAreListedByKeywordBytes)
{
    // The semicolon sorts before capital letters and these before small ones, so "B" comes ahead
    // of "a". A disabled snippet and a second one with the same keyword are both listed.
    for (const char* keyword : {"b", "B", "a", ";дата"})
        db->save(Snippet{base::newUUID(), keyword, "t", true});
    db->save(Snippet{base::newUUID(), "a", "same keyword", false});
    std::vector<std::string> keywords;
    for (const Snippet& s : db->snippets())
        keywords.push_back(s.keyword);
    EXPECT_EQ(keywords, (std::vector<std::string>{";время", ";дата", ";дата", "B", "a", "a", "b"}));

    // The last snippet is "b". Its keyword stays the same, so it is still last after the save.
    Snippet edited = db->snippets().back();
    edited.text = "edited";
    edited.isEnabled = false;
    db->save(edited);
    EXPECT_EQ(db->snippets().back(), edited);

    // An id that is no UUID gets a new random one at every listing.
    db->writer().write([](Connection& c) {
        c.execute("INSERT INTO snippet VALUES ('not-a-uuid', 'zz', 't', 1, '2024-01-01 00:00:00.000', "
                  "'2024-01-01 00:00:00.000', NULL)");
    });
    // The keyword "zz" sorts last, so both calls read the inserted row. The stored id does not
    // change; the new ids exist in the returned snippets.
    std::string first = db->snippets().back().id, second = db->snippets().back().id;
    EXPECT_TRUE(base::isUUID(first));
    EXPECT_NE(first, second);
}

// Rows another tool wrote with its own time form ("2024-01-01 10:00:00", the sqlite3 shell's
// datetime('now')): a snippet so written is passed over and named, and hides no other; an action
// or a pin so written is still listed, saved, moved and unpinned.
TEST_P(AppDatabaseTest, RowsWithTimesInAnotherFormHideNoOtherAndBlockNoWrite)
{
    AIAction action = makeAction("By hand", 5);
    db->save(action);
    const std::string handWritten = base::newUUID();
    // datetime('now') gives whole seconds, so none of these times is in the database's own form.
    db->writer().write([&](Connection& c) {
        c.execute("INSERT INTO snippet (id, keyword, text, isEnabled, createdAt, updatedAt) "
                  "VALUES (?, ';руками', 't', 1, datetime('now'), datetime('now'))",
            {handWritten});
        c.execute("UPDATE action SET createdAt = datetime('now'), updatedAt = datetime('now') WHERE id = ?",
            {action.id});
        c.execute("UPDATE \"pinnedEmoji\" SET createdAt = datetime('now'), updatedAt = datetime('now')");
    });

    // Passing the vector asks for the rows that were left out, with id, keyword and reason; the
    // listing itself returns normally.
    std::vector<AppDatabase::PassedOverRow> passedOver;
    std::vector<std::string> keywords;
    for (const Snippet& s : db->snippets(&passedOver))
        keywords.push_back(s.keyword);
    EXPECT_EQ(keywords, (std::vector<std::string>{";время", ";дата"}));
    ASSERT_EQ(passedOver.size(), 1u);
    EXPECT_EQ(passedOver[0].id, handWritten);
    EXPECT_EQ(passedOver[0].keyword, ";руками");
    EXPECT_NE(passedOver[0].fault.find("createdAt"), std::string::npos) << passedOver[0].fault;

    action.title = "Saved";
    EXPECT_NO_THROW(db->save(action));
    EXPECT_EQ(listed("Saved"), 1);
    // An action of another row, so the reordering has to move two rows, one of them with the
    // foreign time.
    const std::string first = db->actions().front().id;
    EXPECT_NO_THROW(db->reorderActions({action.id, first}));
    EXPECT_EQ(db->actions().front().id, action.id);

    // The toggle returns whether the emoji is pinned afterwards, so false means that the seeded
    // pin was removed. The next call pins it again and puts it first.
    EXPECT_NO_THROW(EXPECT_FALSE(db->togglePin("🔥")));
    EXPECT_NO_THROW(db->placePinned("🔥", true, {"🔥", "👍"}));
    EXPECT_EQ(db->pinnedEmoji().front(), "🔥");
}

TEST_P(AppDatabaseTest, TogglingPinsAppendsAndSoftDeletes)
{
    const std::string heart = "\u2764\uFE0F", plainHeart = "\u2764";
    // Deleted pins with higher positions do not count.
    EXPECT_FALSE(db->togglePin("🎉")); // was at 7
    EXPECT_TRUE(db->togglePin("🦊"));
    // A new pin goes one past the highest live position. The seeds hold 0 to 7; with 7 deleted the
    // highest is 6, so the fox gets 7 and not 8.
    EXPECT_EQ(pinRows().back().sortOrder, 7);
    EXPECT_TRUE(db->togglePin(plainHeart)) << "the heart without its selector is another emoji";
    EXPECT_EQ(db->pinnedEmoji().back(), plainHeart);
    EXPECT_FALSE(db->togglePin("🦊"));
    auto rows = pinRows();
    auto fox = std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.emoji == "🦊"; });
    // Both columns are compared because a deletion must stamp them from one reading of the clock.
    EXPECT_TRUE(fox->deletedAt && fox->deletedAt == fox->updatedAt);
    const auto deletedFoxID = fox->id;
    // Pinning a deleted emoji again inserts a row with a new id and leaves the deleted one in
    // place, which makes two rows for the fox.
    EXPECT_TRUE(db->togglePin("🦊"));
    rows = pinRows();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](auto& r) { return r.emoji == "🦊"; }), 2);
    EXPECT_NE(rows.back().id, deletedFoxID);
    auto pins = db->pinnedEmoji();
    EXPECT_EQ(pins.back(), "🦊");
    EXPECT_NE(std::find(pins.begin(), pins.end(), heart), pins.end());

    // Reordering two of the pins renumbers only them.
    db->reorderPinned({"🔥", "👍"});
    auto pinned = db->pinnedEmoji();
    EXPECT_EQ(pinned[0], "🔥");
    rows = pinRows();
    // Finds the live row of an emoji in the current content of rows, so rows must be fetched again
    // after a change. The emoji must be pinned, as the result is dereferenced unchecked.
    auto position = [&](const std::string& e) {
        return std::find_if(rows.begin(), rows.end(), [&](auto& r) {
            return r.emoji == e && !r.deletedAt;
        })->sortOrder;
    };
    EXPECT_EQ(position("🔥"), 0);
    EXPECT_EQ(position("👍"), 1);
    // Not in the list, so it keeps 1 and now shares it with the thumb: positions need not be
    // unique.
    EXPECT_EQ(position("🙏"), 1);
}

TEST_P(AppDatabaseTest, SettingsRowsAreWrittenInPlace)
{
    EXPECT_EQ(db->setting("model"), std::nullopt);
    db->setSetting("model", "first");
    // Taken before the second write and compared after a third one, to show that writing "empty"
    // leaves the row of "model" alone.
    DatabaseTime second = time.next();
    db->setSetting("model", "second");
    db->setSetting("empty", "");
    EXPECT_EQ(db->setting("model"), "second");
    // An empty value is stored as such and differs from a setting that was not written.
    EXPECT_EQ(db->setting("empty"), "");
    db->writer().read([&](Connection& c) {
        EXPECT_EQ(c.fetchInt64("SELECT COUNT(*) FROM setting WHERE key = 'model'"), 1);
        EXPECT_EQ(
            c.fetchText("SELECT updatedAt FROM setting WHERE key = 'model'"), formatDatabaseTime(second));
    });
}

TEST(AppDatabase, ASecondOpenRunsNoMigrationAndChangesNothing)
{
    test::TempDir dir;
    SteppingClock time;
    std::string before;
    // Lists the updatedAt of the rows in four tables. The clock has moved on by the second open,
    // so a row written again would change this text.
    auto dump = [](AppDatabase& db) {
        return db.writer().read([](Connection& c) {
            std::string text;
            for (const char* table : {"action", "snippet", "pinnedEmoji", "setting"})
                c.forEachRow(std::string("SELECT updatedAt FROM \"") + table + "\" ORDER BY rowid", {},
                    [&](const Row& row) { text += row.text("updatedAt") + "\n"; });
            return text;
        });
    };
    {
        // Neither folder exists yet, so both levels have to be created. The block closes the
        // database before the second open.
        auto db = AppDatabase::open(dir / "a" / "b", time.clock());
        before = dump(*db);
        EXPECT_TRUE(std::filesystem::exists(dir / "a" / "b" / "lexora.sqlite"));
    }
    auto again = AppDatabase::open(dir / "a" / "b", time.clock());
    EXPECT_EQ(dump(*again), before);
}

TEST(AppDatabase, AFolderThatCannotBeMadeFailsTheOpen)
{
    test::TempDir dir;
    // A plain file in the path stops the folder from being created even for root, which a test
    // based on permissions would not do.
    dir.write("blocker", "a file where the folder should be");
    EXPECT_THROW(AppDatabase::open(dir / "blocker" / "Lexora"), base::Error);
}

// A pipe in the file's place fails the open at once, as any file that is no database does; it
// would otherwise hold the start until someone read from it.
TEST(AppDatabase, APipeInTheFilesPlaceFailsTheOpenAtOnce)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir / "Lexora");
    const auto file = dir / "Lexora" / AppDatabase::kFileName;
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // Runs on another thread so that the wait below can give up on it. The error's text comes back
    // as the result, since it is part of what is checked.
    auto opening = std::async(std::launch::async, [&] {
        try {
            AppDatabase::open(dir / "Lexora");
            return std::string("opened");
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    });
    if (opening.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // A reader lets the blocked open go on, so that the test ends.
        ::close(::open(file.c_str(), O_RDONLY | O_NONBLOCK));
        // The thread must have ended by the return from the test, because the destructor of a
        // future from std::async waits for it.
        opening.wait();
        FAIL() << "opening blocked";
    }
    EXPECT_EQ(opening.get(), "на месте файла " + file.string() + " не обычный файл");
}

// Reading every snippet, or every action, sorts the whole table, and a sort that outgrows SQLite's
// cache goes to temporary files in a folder other users share (/var/tmp), the user's text with it.
// A read of a large table opens no file there.
TEST(AppDatabase, ReadingALargeTableSpillsNoTextIntoTheSharedTemporaryFolder)
{
    test::TempDir dir;
    const std::filesystem::path shared = dir / "shared";
    std::filesystem::create_directory(shared);
    // SQLite's temporary files come here, where the test sees them, in place of /var/tmp.
    struct TemporaryFolder {
        // Initialised before the constructor body runs, so it holds the old pointer by the time
        // that is replaced.
        char* saved = sqlite3_temp_directory;
        explicit TemporaryFolder(const std::filesystem::path& folder)
        {
            // Allocated by SQLite's own function, because the string is released with
            // sqlite3_free.
            sqlite3_temp_directory = sqlite3_mprintf("%s", folder.c_str());
        }
        ~TemporaryFolder()
        {
            sqlite3_free(sqlite3_temp_directory);
            sqlite3_temp_directory = saved;
        }
    } temporaryFolder(shared);
    // Non-blocking, so that reading ends when there are no more events instead of waiting for one.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Watching for creation also catches files that are unlinked right after being opened, as
    // SQLite does with temporary files on Unix. A look into the folder afterwards would miss them.
    ASSERT_GE(::inotify_add_watch(watch, shared.c_str(), IN_CREATE), 0);
    // Closes the descriptor on every way out from here, including the early return of a failed
    // ASSERT.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{watch};
    // Reading takes the events out of the queue, so each call counts the files created since the
    // call before.
    auto filesCreated = [&] {
        size_t count = 0;
        // Aligned because events are read in place. Each is a header followed by len bytes of
        // name, so the step from one to the next varies.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + got;
                 at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                ++count;
        return count;
    };

    auto db = AppDatabase::open(dir / "Lexora");
    const std::string file = (dir / "Lexora" / AppDatabase::kFileName).string();
    // 8 MB of each, four times SQLite's default cache.
    constexpr int kRows = 8000;
    const std::string text(1000, 'x');
    {
        Connection writer(file, Connection::Mode::readWrite);
        // One transaction for all 16000 inserts, so that SQLite does not commit each of them to
        // disk separately.
        writer.transaction([&] {
            for (int row = 0; row < kRows; ++row) {
                // The numbers run from 8000 down to 1, so the rows are not stored in the order in
                // which the listing wants them.
                writer.execute("INSERT INTO snippet (id, keyword, text, isEnabled, createdAt, updatedAt) "
                               "VALUES (?, ?, ?, 1, ?, ?)",
                    {base::newUUID(), ";k" + std::to_string(kRows - row), text, databaseNow(),
                        databaseNow()});
                AIAction action{base::newUUID(), "Действие", "sparkles", text};
                action.sortOrder = kRows - row;
                writer.execute("INSERT INTO action (id, payload, sortOrder, createdAt, updatedAt) VALUES (?, "
                               "?, ?, ?, ?)",
                    {action.id, ActionRecord::encode(action), action.sortOrder, databaseNow(),
                        databaseNow()});
            }
        });
    }
    // Also empties the queue, so the counts below belong to the reads alone.
    ASSERT_EQ(filesCreated(), 0u);

    // The two seeded snippets come on top of the inserted ones.
    EXPECT_EQ(db->snippets().size(), size_t(kRows) + 2);
    EXPECT_EQ(filesCreated(), 0u) << "reading the snippets";
    EXPECT_EQ(db->actions().size(), size_t(kRows) + AIAction::defaults().size());
    EXPECT_EQ(filesCreated(), 0u) << "reading the actions";

    // The watch sees such a file: the same sort on a connection as SQLite sets it up makes one.
    Connection plain(file, Connection::Mode::readOnly);
    // No index covers keyword, so this query must sort the rows itself.
    plain.forEachRow("SELECT * FROM snippet WHERE deletedAt IS NULL ORDER BY keyword", {}, [](const Row&) {});
    EXPECT_GT(filesCreated(), 0u);
}

TEST(AppDatabase, FolderAndFilesAreTheUsersOnly)
{
    namespace fs = std::filesystem;
    test::TempDir dir;
    Snippet snippet{base::newUUID(), "sig", "С уважением", true};
    {
        auto db = AppDatabase::open(dir / "fresh");
        db->save(snippet); // the write-ahead log and its index now exist
        // Checked while the database is open, because SQLite normally removes the log and its
        // index when the last connection closes.
        for (const char* name : {"lexora.sqlite", "lexora.sqlite-wal", "lexora.sqlite-shm"}) {
            ASSERT_TRUE(fs::exists(dir / "fresh" / name)) << name;
            EXPECT_EQ(fs::status(dir / "fresh" / name).permissions(), fs::perms(0600)) << name;
        }
        EXPECT_EQ(fs::status(dir / "fresh").permissions(), fs::perms(0700));
    }
    // What an older version left open to everyone is tightened at the next open.
    fs::permissions(dir / "fresh", fs::perms(0755));
    fs::permissions(dir / "fresh/lexora.sqlite", fs::perms(0644));
    auto db = AppDatabase::open(dir / "fresh");
    EXPECT_EQ(fs::status(dir / "fresh").permissions(), fs::perms(0700));
    EXPECT_EQ(fs::status(dir / "fresh/lexora.sqlite").permissions(), fs::perms(0600));
    // Tightening the permissions must leave the content readable.
    EXPECT_TRUE(std::ranges::count(db->snippets(), snippet));
}

TEST(AppDatabase, AReadOnlyFolderStillReadsTheUsersContent)
{
    test::TempDir dir;
    const auto folder = dir / "Lexora";
    Snippet snippet{base::newUUID(), "sig", "С уважением", true};
    // The database is a temporary that closes at the end of the statement, so nothing holds the
    // files when the folder becomes read-only.
    AppDatabase::open(folder)->save(snippet);
    test::ReadOnlyFolder readOnly(folder);
    // The checks below mean nothing unless the folder really refuses writes.
    ASSERT_TRUE(readOnly.holds());

    // The ordinary open must fail here; reading is a separate call that the caller has to choose.
    EXPECT_THROW(AppDatabase::open(folder), base::Error);
    auto db = AppDatabase::openReadOnly(folder);
    EXPECT_TRUE(std::ranges::count(db->snippets(), snippet));
    EXPECT_FALSE(db->actions().empty());
    EXPECT_THROW(db->save(Snippet{base::newUUID(), "new", "текст", true}), DatabaseError);
    // Read-only opening does not create a folder, so a missing one is an error.
    EXPECT_THROW(AppDatabase::openReadOnly(dir / "missing"), base::Error);
}

// A folder as a killed run leaves it, then made read-only without the log's index: every write
// since the last checkpoint is only in the write-ahead log, which SQLite cannot read in place.
TEST(AppDatabase, AReadOnlyFolderKilledMidReadLeavesNoCopyBehind)
{
    namespace fs = std::filesystem;
    test::TempDir dir;
    const auto folder = dir / "Lexora";
    const auto temporary = dir / "tmp";
    fs::create_directory(temporary);
    constexpr int kSnippets = 16; // a megabyte each: the read takes a while
    // A separate process can end without closing its database, which leaves the write-ahead log as
    // a kill would.
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        auto db = AppDatabase::open(folder);
        for (int i = 0; i < kSnippets; ++i)
            db->save(
                Snippet{base::newUUID(), "s" + std::to_string(i), std::string(1 << 20, char('a' + i)), true});
        // Ends with the number of snippets it holds, the database never closed: nothing is
        // checkpointed.
        _exit(int(db->snippets().size()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    // The exit status carries the number of snippets, the 16 saved here plus the 2 seeded, which
    // fits its 8 bits. A crash or an early end fails here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) >= kSnippets) << status;
    const int saved = WEXITSTATUS(status);
    ASSERT_GT(fs::file_size(folder / "lexora.sqlite-wal"), 0u);
    // Without this index SQLite needs to create one before it can use the log, and the read-only
    // folder prevents that.
    fs::remove(folder / "lexora.sqlite-shm");
    test::ReadOnlyFolder readOnly(folder);
    ASSERT_TRUE(readOnly.holds());

    // A run that reads with its temporary folder in `temporary`, tells how many snippets it
    // read on its pipe and waits to be killed.
    struct Run {
        // -1 marks a run that could not be started, which the tests assert on before using it.
        pid_t pid = -1;
        int report = -1;
    };
    auto start = [&] {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return Run{};
        pid_t pid = fork();
        if (pid == 0) {
            // Set in the child alone, so the test's own environment stays as it was.
            setenv("TMPDIR", temporary.c_str(), 1);
            try {
                // One byte is enough for 18 snippets. After reporting, the child waits in pause()
                // to be killed; a failure ends it with status 3 and no byte written.
                const char count = char(AppDatabase::openReadOnly(folder)->snippets().size());
                if (write(fds[1], &count, 1) == 1)
                    pause();
            } catch (...) {
            }
            _exit(3);
        }
        // The parent must give up its writing end, or the pipe would not report the end of a child
        // that dies without writing.
        close(fds[1]);
        return Run{pid, fds[0]};
    };
    auto stop = [](Run& run) {
        // SIGKILL cannot be caught, so no destructor or handler of the run gets a chance to clean
        // up. The status is returned to let the caller see how the run ended.
        kill(run.pid, SIGKILL);
        int ended = 0;
        waitpid(run.pid, &ended, 0);
        close(run.report);
        return ended;
    };
    // Whether the run has had the write-ahead log open, under one descriptor, across a
    // millisecond: in the whole read, not in the failed attempt in place before it.
    auto readsTheLog = [](const Run& run) {
        // Looks through the links in /proc for the process's open files. The error code keeps a
        // process or descriptor that vanishes meanwhile from throwing.
        auto openLog = [&]() -> std::optional<std::string> {
            std::error_code gone;
            for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(run.pid) + "/fd", gone))
                if (fs::read_symlink(fd.path(), gone).filename() == "lexora.sqlite-wal")
                    return fd.path().filename().string();
            return std::nullopt;
        };
        // Seeing the log once could be a brief attempt to open it. The same descriptor number a
        // millisecond later is taken as a longer read.
        auto first = openLog();
        if (!first)
            return false;
        std::this_thread::sleep_for(1ms);
        return openLog() == first;
    };

    Run killed = start();
    ASSERT_GE(killed.pid, 0);
    bool caught = false, ended = false;
    // Ends when the read is seen, when the run reports or dies, or after 30 seconds.
    for (auto deadline = steady_clock::now() + 30s; !caught && !ended && steady_clock::now() < deadline;) {
        caught = readsTheLog(killed);
        pollfd done{killed.report, POLLIN, 0};
        // A timeout of 0 asks without waiting. A byte in the pipe and a closed pipe both count as
        // ended.
        ended = poll(&done, 1, 0) != 0;
    }
    // Stopped ahead of the assertions, so a failed one leaves no process behind.
    status = stop(killed);
    ASSERT_TRUE(caught) << (ended ? "the read ended before it was seen" : "no read within 30 s");
    // Confirms that the signal ended the run; a run that had exited by itself would not test the
    // kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;

    // The next start reads every snippet, and neither run left anything behind.
    Run next = start();
    ASSERT_GE(next.pid, 0);
    char count = 0;
    // Waits until the count arrives or the pipe closes, so a result of 1 means that the whole read
    // succeeded.
    EXPECT_EQ(read(next.report, &count, 1), 1);
    stop(next);
    EXPECT_EQ(int(count), saved);
    std::vector<std::string> left;
    // Lists what both runs left, with sizes, so a failure shows whether user text was among it.
    for (const auto& entry : fs::recursive_directory_iterator(temporary))
        left.push_back(entry.path().string() + " "
            + std::to_string(entry.is_regular_file() ? entry.file_size() : 0) + " bytes");
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

TEST(AppDatabase, TheDefaultFolderFollowsXdgDataHome)
{
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string restore = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(AppDatabase::defaultFolder(), std::filesystem::path("/data/home/Lexora"));
    // The XDG rules call for absolute paths, so a relative one is ignored and the default under
    // the home folder applies.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(
        AppDatabase::defaultFolder(), std::filesystem::path(std::getenv("HOME")) / ".local/share/Lexora");
    // Later tests in this process see the variable as it was. Unset and empty are different
    // states, so each is restored in its own way.
    if (saved)
        setenv("XDG_DATA_HOME", restore.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(AppDatabase, TwoProcessesOpeningANewFileAtOnceMigrateItOnce)
{
    // A race need not show in a single try, so each round starts with a new folder.
    for (int round = 0; round < 8; ++round) {
        test::TempDir dir;
        std::atomic<int> ready{0}, failures{0};
        auto openIt = [&] {
            ++ready;
            // Holds each thread until the other has arrived, so that the two opens overlap as far
            // as possible.
            while (ready < 2) { }
            try {
                AppDatabase::open(dir.path());
            } catch (const std::exception& error) {
                // An exception must not leave the thread, which would end the whole program.
                // Database errors are reported with their fuller description.
                if (auto* db = dynamic_cast<const DatabaseError*>(&error))
                    ADD_FAILURE() << db->logDescription();
                else
                    ADD_FAILURE() << error.what();
                ++failures;
            }
        };
        std::thread first(openIt), second(openIt);
        first.join();
        second.join();
        ASSERT_EQ(failures, 0) << "round " << round;
        auto db = AppDatabase::open(dir.path());
        // Had both openers seeded the file, there would be more than the 8 seeded pins.
        EXPECT_EQ(db->pinnedEmoji().size(), 8u) << "seeded once";
    }
}
