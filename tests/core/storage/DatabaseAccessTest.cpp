/*
 * Exercises the storage layer against real SQLite databases: value round trips, error codes,
 * rollback, migrations, snapshots, two writers on one file and recovery after a kill. Tests built
 * on the fixture run once per backend and reach the database through a write or read callback that
 * receives a Connection. Item and createItems supply the mapped row type and its matching table,
 * so column order and definitions must change together. Pool-only tests construct DatabasePool
 * directly, because they depend on several connections or processes sharing one file.
 */
#include "core/storage/DatabaseError.h"
#include "core/storage/DatabaseMigrator.h"
#include "core/storage/DatabaseTime.h"
#include "core/storage/DatabaseWriter.h"
#include "core/storage/Record.h"
#include "core/storage/TableDefinition.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <limits>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace lexora;
using namespace std::chrono;

namespace {

// Every behaviour of the layer runs against a file pool and the in-memory queue.
struct StorageBackend {
    const char* name;
    bool file;
};

class DatabaseAccessTest : public ::testing::TestWithParam<StorageBackend> {
protected:
    // The pool is returned through the common writer interface, so a test body is the same for
    // both backends. A second call within one test would reopen the same file for the pool but
    // give a new, empty database in memory.
    std::unique_ptr<DatabaseWriter> open()
    {
        if (GetParam().file)
            return std::make_unique<DatabasePool>((dir / "test.sqlite").string());
        return std::make_unique<DatabaseQueue>();
    }
    // The fixture is destroyed after the test body returns, so a database held in a local variable
    // closes before this directory object goes away.
    test::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseAccessTest,
    ::testing::Values(StorageBackend{"file", true}, StorageBackend{"memory", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Row type handed to Records as a template argument. The order of columns(), of values() and of
// the fields must agree: columns() and values() pair up by position, and fromRow fills the fields
// by position.
struct Item {
    static constexpr const char* kTable = "order"; // a keyword: only quoting makes it a name
    static const std::vector<std::string>& columns()
    {
        static const std::vector<std::string> names{"id", "label", "count", "flag", "at", "gone"};
        return names;
    }
    std::string id;
    std::string label;
    int64_t count = 0;
    bool flag = false;
    DatabaseTime at;
    std::optional<DatabaseTime> gone;

    std::vector<SqlValue> values() const { return {id, label, count, flag, at, gone}; }
    // Columns are looked up by name, so the order of a SELECT does not matter, but the braces fill
    // the fields in declaration order.
    static Item fromRow(const Row& row)
    {
        return {row.text("id"), row.text("label"), row.int64("count"), row.boolean("flag"), row.time("at"),
            row.optionalTime("gone")};
    }
    bool operator==(const Item&) const = default;
};

// The flag column defaults to 1 while Item defaults to false, so an insert that left the flag out
// would read back as true and break the comparison for an item holding false.
void createItems(Connection& c)
{
    c.execute(TableDefinition("order")
                  .column("id", "TEXT", "PRIMARY KEY NOT NULL")
                  .column("label", "TEXT", "NOT NULL")
                  .column("count", "INTEGER", "NOT NULL DEFAULT 0")
                  .column("flag", "BOOLEAN", "NOT NULL DEFAULT 1")
                  .column("at", "DATETIME", "NOT NULL")
                  .column("gone", "DATETIME")
                  .sql());
}

DatabaseTime at(int64_t ms) { return DatabaseTime{milliseconds{ms}}; }

} // namespace

TEST(DatabaseTime, FormatsAndParsesTheStoredForm)
{
    // Each case is checked in both directions. 1'700'000'000'123 ms is 1'700'000'000 s plus 123
    // ms, giving 22:13:20.123 on 2023-11-14; the last case is the final millisecond of a leap day.
    struct Case {
        DatabaseTime time;
        const char* text;
    } cases[] = {
        {at(0), "1970-01-01 00:00:00.000"},
        {at(1'700'000'000'123), "2023-11-14 22:13:20.123"},
        {DatabaseTime{sys_days{2024y / February / 29}} + 23h + 59min + 59s + 999ms,
            "2024-02-29 23:59:59.999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatDatabaseTime(c.time), c.text);
        EXPECT_EQ(parseDatabaseTime(c.text), c.time) << c.text;
    }
    // Near misses, each wrong in one way: empty, a day February lacks, a T separator, no
    // milliseconds, hour 24, four fraction digits and a letter among the digits. The parser must
    // accept the exact form or return nothing.
    for (const char* bad : {"", "2024-02-30 00:00:00.000", "2024-01-01T00:00:00.000", "2024-01-01 00:00:00",
             "2024-01-01 24:00:00.000", "2024-01-01 00:00:00.0000", "2024-01-01 0a:00:00.000"})
        EXPECT_FALSE(parseDatabaseTime(bad)) << bad;
}

TEST_P(DatabaseAccessTest, BindsAndReadsEveryValueKindByColumnName)
{
    auto db = open();
    // Values that are easy to damage on the way: both int64 limits, quotes of both kinds,
    // non-ASCII text, and an empty string that must not turn into NULL in a NOT NULL column.
    Item items[] = {
        {"A", "привет, \"мир\" 'x'", std::numeric_limits<int64_t>::max(), true, at(1), std::nullopt},
        {"B", "", std::numeric_limits<int64_t>::min(), false, at(1'700'000'000'123), at(5)},
    };
    db->write([&](Connection& c) {
        createItems(c);
        for (const Item& item : items)
            Records::insert(c, item);
    });
    auto read = db->read([](Connection& c) { return Records::fetchAll<Item>(c, "ORDER BY id"); });
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], items[0]);
    EXPECT_EQ(read[1], items[1]);
    // Stored forms: booleans as 1/0, times as text, none as NULL.
    db->read([](Connection& c) {
        // typeof returns the word "null" for a NULL value, so the concatenation stays non-NULL and
        // one string shows all three storage classes.
        EXPECT_EQ(
            c.fetchText("SELECT typeof(flag) || typeof(at) || typeof(gone) FROM \"order\" WHERE id = 'A'"),
            "integertextnull");
        EXPECT_EQ(c.fetchText("SELECT at FROM \"order\" WHERE id = 'B'"), "2023-11-14 22:13:20.123");
    });
    Item changed = items[0];
    changed.label = "new";
    changed.gone = at(9);
    db->write([&](Connection& c) { Records::update(c, changed); });
    EXPECT_EQ(db->read([](Connection& c) { return Records::find<Item>(c, "A"); }), changed);
    EXPECT_FALSE(db->read([](Connection& c) { return Records::find<Item>(c, "a"); }))
        << "keys compare case and all";
}

TEST_P(DatabaseAccessTest, ReportsSQLiteErrorsWithTheirCodes)
{
    auto db = open();
    db->write([](Connection& c) { createItems(c); });
    Item item{"A", "x", 0, false, at(0), std::nullopt};
    db->write([&](Connection& c) { Records::insert(c, item); });
    // Caught by hand instead of with EXPECT_THROW, because the codes and both texts of the error
    // are examined.
    try {
        db->write([&](Connection& c) { Records::insert(c, item); });
        FAIL() << "a second insert of the key must fail";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT);
        // The extended code carries the primary one in its low byte: 1555 is 6 * 256 + 19, where
        // 19 is SQLITE_CONSTRAINT.
        EXPECT_EQ(error.extendedCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
        // The user reads the reason in Russian; SQLite's message stays for the log.
        EXPECT_STREQ(error.what(), "запись нарушает ограничение базы данных");
        EXPECT_NE(error.message().find("UNIQUE constraint failed"), std::string::npos) << error.message();
    }
    EXPECT_THROW(db->read([](Connection& c) { c.execute("SELECT * FROM missing"); }), DatabaseError);
    // SQLite treats an unbound parameter as NULL and would run this statement, so the error has to
    // come from the layer comparing argument and placeholder counts.
    EXPECT_THROW(db->read([](Connection& c) { c.execute("SELECT ?", {}); }), DatabaseError)
        << "argument count";
    EXPECT_THROW(db->read([](Connection& c) {
        c.forEachRow("SELECT 1 AS one", {}, [](const Row& r) { r.text("two"); });
    }),
        DatabaseError)
        << "unknown column";
}

TEST_P(DatabaseAccessTest, AWriteThatThrowsLeavesNothingAndNestedWritesAreSavepoints)
{
    auto db = open();
    db->write([](Connection& c) { c.execute("CREATE TABLE t (v INTEGER)"); });
    EXPECT_THROW(db->write([](Connection& c) {
        c.execute("INSERT INTO t VALUES (1)");
        throw std::runtime_error("stop");
    }),
        std::runtime_error);
    EXPECT_EQ(db->read([](Connection& c) { return c.fetchInt64("SELECT COUNT(*) FROM t"); }), 0);

    // Row 1 belongs to the outer transaction. The inner write of 2 rolls back alone and its
    // exception is caught here, so the outer callback goes on, and 3 commits together with 1.
    db->write([&](Connection& c) {
        c.execute("INSERT INTO t VALUES (1)");
        EXPECT_THROW(db->write([](Connection& inner) {
            inner.execute("INSERT INTO t VALUES (2)");
            throw std::runtime_error("inner");
        }),
            std::runtime_error);
        db->write([](Connection& inner) { inner.execute("INSERT INTO t VALUES (3)"); });
    });
    EXPECT_EQ(db->read([](Connection& c) { return c.fetchText("SELECT group_concat(v) FROM t"); }), "1,3");
}

TEST_P(DatabaseAccessTest, EveryConnectionRunsWithTheConfiguredPragmas)
{
    auto db = open();
    db->write([](Connection& c) { c.execute("CREATE TABLE t (v INTEGER)"); });
    // Run on the connection given to a writer and on the one given to a reader, since foreign_keys
    // and synchronous are settings of a connection, not of the file. An in-memory database cannot
    // use WAL, hence the file-only part.
    auto check = [&](Connection& c) {
        EXPECT_EQ(c.fetchInt64("PRAGMA foreign_keys"), 1);
        if (GetParam().file) {
            EXPECT_EQ(c.fetchText("PRAGMA journal_mode"), "wal");
            EXPECT_EQ(c.fetchInt64("PRAGMA synchronous"), 1); // NORMAL
        }
        EXPECT_EQ(sqlite3_busy_timeout(c.handle(), int(DatabaseWriter::kBusyTimeout.count())), SQLITE_OK);
    };
    db->write(check);
    db->read(check);
}

TEST_P(DatabaseAccessTest, MigratorAppliesEachMigrationOnceInOrder)
{
    auto db = open();
    std::vector<std::string> ran;
    DatabaseMigrator migrator;
    migrator.registerMigration("one", [&](Connection& c) {
        ran.push_back("one");
        c.execute("CREATE TABLE t (v INTEGER)");
    });
    migrator.registerMigration("two", [&](Connection& c) {
        ran.push_back("two");
        c.execute("INSERT INTO t VALUES (2)");
    });
    migrator.migrate(*db);
    // The second run must find both identifiers recorded and call neither body, which leaves ran
    // at two entries.
    migrator.migrate(*db);
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two"}));

    // A failing migration undoes only itself; the ones after it wait.
    migrator.registerMigration("three", [&](Connection& c) {
        ran.push_back("three");
        c.execute("INSERT INTO t VALUES (3)");
        c.execute("INSERT INTO nowhere VALUES (3)");
    });
    migrator.registerMigration("four", [&](Connection&) { ran.push_back("four"); });
    EXPECT_THROW(migrator.migrate(*db), DatabaseError);
    // ran is a plain vector outside the database, so "three" stays in it although its insert was
    // rolled back. "four" being absent shows that the run stopped at the failure.
    EXPECT_EQ(ran.back(), "three");
    db->read([](Connection& c) {
        EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(c), (std::vector<std::string>{"one", "two"}));
        EXPECT_EQ(c.fetchText("SELECT group_concat(v) FROM t"), "2");
        // Compares the schema text SQLite keeps, so even a change of spacing or quoting in the
        // CREATE statement fails here.
        EXPECT_EQ(c.fetchText("SELECT sql FROM sqlite_master WHERE name = 'appliedMigration'"),
            "CREATE TABLE \"appliedMigration\" (identifier TEXT NOT NULL PRIMARY KEY)");
    });
}

TEST(DatabasePool, AFileThatIsNoDatabaseFailsToOpen)
{
    test::TempDir dir;
    auto path = dir.write("lexora.sqlite", std::string(4096, 'x'));
    try {
        // SQLite does not look at a file's header until it first reads from it, so the constructor
        // must touch the content for the error to appear here and not at the first query.
        DatabasePool pool(path.string());
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), SQLITE_NOTADB);
    }
}

TEST(DatabasePool, AReadRunsWhileAWriteIsOpenAndSeesTheLastCommit)
{
    test::TempDir dir;
    DatabasePool pool((dir / "db.sqlite").string());
    pool.write([](Connection& c) {
        c.execute("CREATE TABLE t (v INTEGER)");
        c.execute("INSERT INTO t VALUES (1)");
    });
    pool.write([&](Connection& c) {
        c.execute("UPDATE t SET v = 2");
        // Another thread reads while this transaction is still open.
        std::optional<int64_t> seen;
        std::thread reader(
            [&] { seen = pool.read([](Connection& r) { return r.fetchInt64("SELECT v FROM t"); }); });
        // Joined inside the write callback: a read that waited for the writer would hang here,
        // because the transaction cannot end before the join returns.
        reader.join();
        EXPECT_EQ(seen, 1);
    });
    EXPECT_EQ(pool.read([](Connection& c) { return c.fetchInt64("SELECT v FROM t"); }), 2);
}

TEST(DatabasePool, ReadersSeeConsistentSnapshotsWhileTheWriterCommits)
{
    test::TempDir dir;
    DatabasePool pool((dir / "db.sqlite").string());
    pool.write([](Connection& c) {
        c.execute("CREATE TABLE account (id INTEGER PRIMARY KEY, balance INTEGER)");
        c.execute("INSERT INTO account VALUES (1, 1000), (2, 0)");
    });
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, broken{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!done) {
                pool.read([&](Connection& c) {
                    // Two statements on one snapshot: the total never changes mid-transfer.
                    auto a = c.fetchInt64("SELECT balance FROM account WHERE id = 1");
                    // Gives the writer a chance to commit between the two selects, which is where
                    // a read without a snapshot would see half a change.
                    std::this_thread::yield();
                    auto b = c.fetchInt64("SELECT balance FROM account WHERE id = 2");
                    // A missing row counts as -1 and so also breaks the total. Each transfer moves
                    // 1 between the accounts, for example 999 + 1, so a consistent view sums to
                    // 1000.
                    if (a.value_or(-1) + b.value_or(-1) != 1000)
                        ++broken;
                });
                ++reads;
            }
        });
    // Under load the writes could all end before a reader has started.
    while (reads < 4)
        std::this_thread::yield();
    for (int i = 0; i < 300; ++i)
        pool.write([&](Connection& c) {
            c.execute("UPDATE account SET balance = balance - 1 WHERE id = 1");
            c.execute("UPDATE account SET balance = balance + 1 WHERE id = 2");
        });
    // Must be set before the joins, since the readers loop until they see it.
    done = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(broken, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(
        pool.read([](Connection& c) { return c.fetchInt64("SELECT balance FROM account WHERE id = 2"); }),
        300);
}

TEST(DatabasePool, TwoWritersOnOneFileWaitForEachOtherInsteadOfFailing)
{
    test::TempDir dir;
    std::string path = (dir / "db.sqlite").string();
    DatabasePool first(path);
    first.write([](Connection& c) { c.execute("CREATE TABLE t (who INTEGER)"); });
    DatabasePool second(path); // as another process would open it
    std::atomic<int> failures{0};
    // Each thread uses its own pool, so only SQLite's file locking orders the two. Errors are
    // counted because an exception leaving a thread function would terminate the process. With
    // none, 2 * 150 gives 300 rows.
    auto writeMany = [&](DatabasePool& pool, int who) {
        for (int i = 0; i < 150; ++i) {
            try {
                pool.write([&](Connection& c) { c.execute("INSERT INTO t VALUES (?)", {who}); });
                pool.read([](Connection& c) { c.fetchInt64("SELECT COUNT(*) FROM t"); });
            } catch (const DatabaseError&) {
                ++failures;
            }
        }
    };
    std::thread a(writeMany, std::ref(first), 1), b(writeMany, std::ref(second), 2);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(first.read([](Connection& c) { return c.fetchInt64("SELECT COUNT(*) FROM t"); }), 300);
}

TEST(DatabaseQueue, EachInMemoryDatabaseIsPrivate)
{
    DatabaseQueue one, two;
    one.write([](Connection& c) { c.execute("CREATE TABLE t (v INTEGER)"); });
    EXPECT_THROW(two.read([](Connection& c) { c.execute("SELECT * FROM t"); }), DatabaseError);
}

TEST(DatabasePool, AProcessKilledMidWritesLeavesEveryCommittedWrite)
{
    test::TempDir dir;
    std::string path = (dir / "db.sqlite").string();
    {
        // The inner scope closes this pool before the fork, as an open SQLite connection must not
        // be carried into a child process.
        DatabasePool pool(path);
        pool.write([](Connection& c) { c.execute("CREATE TABLE t (v INTEGER PRIMARY KEY, body TEXT)"); });
    }
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        try {
            DatabasePool pool(path);
            // Keys run from 0 without gaps, so a reported number n means that n + 1 rows were
            // committed.
            for (int64_t i = 0;; ++i) {
                pool.write([&](Connection& c) {
                    c.execute("INSERT INTO t VALUES (?, ?)", {i, std::string(2000, 'x')});
                });
                // Reported only once committed.
                if (write(pipeFds[1], &i, sizeof i) != sizeof i)
                    _exit(2);
            }
        } catch (...) {
            // _exit ends the child without returning into the test runner or running the exit
            // handlers it inherited from the parent.
            _exit(3);
        }
    }
    // The parent's copy of the write end has to be closed, or the draining loop below would never
    // reach end of file and would block.
    close(pipeFds[1]);
    int64_t lastCommitted = -1, value;
    // Ends early if the child dies, because read then returns 0; the later assertions report that
    // case.
    while (lastCommitted < 200 && read(pipeFds[0], &value, sizeof value) == sizeof value)
        lastCommitted = value;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Commits the child finished after our last read still count; drain what it reported.
    while (read(pipeFds[0], &value, sizeof value) == sizeof value)
        lastCommitted = value;
    close(pipeFds[0]);
    // Tells death by signal from the child's own exits with 2 or 3, which would mean that a write
    // or a report had failed.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(lastCommitted, 200);

    DatabasePool reopened(path);
    reopened.read([&](Connection& c) {
        EXPECT_EQ(c.fetchText("PRAGMA integrity_check"), "ok");
        // With 200 as the last report, keys 0 to 200 must give 201 rows. The bound on v leaves out
        // a row committed just before the kill but not yet reported.
        auto count = c.fetchInt64("SELECT COUNT(*) FROM t WHERE v <= ?", {lastCommitted});
        EXPECT_EQ(count, lastCommitted + 1);
    });
}
