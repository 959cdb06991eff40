/*
 * Checks that opening a database at level v1 brings it to the last level, and that a failing
 * migration leaves it at the level before. The fixture first lets AppDatabase::open make a
 * complete file, then cuts back the list of applied migrations and inserts rows in the old forms.
 * Each test opens the folder again, which runs the later migrations, and reads the rows back.
 * Every inserted row starts with the time kOld, so a different updatedAt afterwards shows that a
 * migration rewrote the row.
 */
#include "base/Json.h"
#include "core/storage/AppDatabase.h"
#include "core/storage/DatabaseError.h"
#include "core/storage/Record.h"
#include "core/storage/Records.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace lexora;

namespace {

// A fixed time in the past, which no row stamped during the test can share. The string must be in
// the database's own form, since the result is dereferenced unchecked.
const DatabaseTime kOld = *parseDatabaseTime("2024-05-01 10:00:00.000");

// A file left at level "v1" by an older version, holding rows the later migrations rewrite.
class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            // Opened just to create the file and its tables. The block closes it before the pool
            // below works on the same file.
            auto db = AppDatabase::open(dir.path());
        }
        DatabasePool pool((dir / AppDatabase::kFileName).string());
        pool.write([&](Connection& c) {
            // The tables stay as they are. With v1 alone on the list, the next open takes the
            // later migrations for not yet applied and runs them.
            c.execute("DELETE FROM \"appliedMigration\" WHERE identifier <> 'v1'");
            insertAction(c, legacy, std::nullopt);
            insertAction(c, legacyDeleted, kOld);
            insertAction(c, current, std::nullopt);
            insertAction(c, replacing, std::nullopt);
            insertAction(c, previewing, std::nullopt);
            // A payload that is no JSON, which a migration has to step over without failing.
            Records::insert(c, ActionRecord{brokenID, "{not json", 50, kOld, kOld, std::nullopt});
            // The last time marks the snippet as deleted. Deleted rows must be migrated too.
            Records::insert(c, SnippetRecord{snippetID, ";d", "Сегодня {{ date }}", true, kOld, kOld, kOld});
        });
    }

    // Gives each action a new id. It uses nothing of the fixture, so the member initialisers below
    // can call it during construction.
    static AIAction action(std::string prompt, ResultMode mode, int64_t sortOrder)
    {
        AIAction a;
        a.id = base::newUUID();
        a.title = "t";
        a.prompt = std::move(prompt);
        a.mode = mode;
        a.sortOrder = sortOrder;
        return a;
    }
    // Stores the action as JSON with its sortOrder repeated in a column, and gives it the old time
    // as both createdAt and updatedAt.
    static void insertAction(Connection& c, const AIAction& a, std::optional<DatabaseTime> deletedAt)
    {
        Records::insert(
            c, ActionRecord{a.id, base::dumpJson(a.toJson()), a.sortOrder, kOld, kOld, deletedAt});
    }
    // Looks up by id alone, so it also finds rows marked as deleted, which the checks below rely
    // on.
    template <class R> std::optional<R> row(AppDatabase& db, const std::string& id)
    {
        return db.writer().read([&](Connection& c) { return Records::find<R>(c, id); });
    }

    test::TempDir dir;
    AIAction legacy = action("Переведи:\n<text>{{ text }}</text> для {{ app }}", ResultMode::preview, 40);
    AIAction legacyDeleted = action("{{clipboard}}", ResultMode::copy, 41);
    AIAction current = action("Уже новое: {Выделенный текст}", ResultMode::preview, 42);
    AIAction replacing = action("{Выделенный текст}", ResultMode::replace, 43);
    AIAction previewing = action("{Буфер обмена}", ResultMode::preview, 44);
    std::string brokenID = base::newUUID();
    std::string snippetID = base::newUUID();
};

} // namespace

TEST_F(MigrationTest, AVersionOneFileIsBroughtToTheLastLevel)
{
    auto db = AppDatabase::open(dir.path());
    db->writer().read([](Connection& c) {
        EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(c),
            (std::vector<std::string>{"v1", "v2-readable-variables", "v3-auto-result-mode"}));
    });

    // The legacy prompt loses both its double braces and the text tags around the variable. Only
    // replace changes its mode, to auto_. A row in which neither prompt nor mode changes must keep
    // its updatedAt.
    struct Case {
        const char* name;
        std::string id;
        std::string prompt;
        ResultMode mode;
        bool rewritten;
    } cases[] = {
        {"legacy prompt", legacy.id, "Переведи:\n{Выделенное или буфер} для {Приложение}",
            ResultMode::preview, true},
        {"deleted legacy prompt", legacyDeleted.id, "{Буфер обмена}", ResultMode::copy, true},
        {"current syntax", current.id, current.prompt, ResultMode::preview, false},
        {"replace mode", replacing.id, replacing.prompt, ResultMode::auto_, true},
        {"preview mode", previewing.id, previewing.prompt, ResultMode::preview, false},
    };
    for (const Case& k : cases) {
        auto record = row<ActionRecord>(*db, k.id);
        // Stops here when there is no row, since the checks that follow dereference it.
        ASSERT_TRUE(record) << k.name;
        auto decoded = record->action();
        ASSERT_TRUE(decoded) << k.name;
        EXPECT_EQ(decoded->prompt, k.prompt) << k.name;
        EXPECT_EQ(decoded->mode, k.mode) << k.name;
        // The position is held in the column and in the payload, and the two must still agree
        // after the rewrite.
        EXPECT_EQ(record->sortOrder, decoded->sortOrder) << k.name;
        EXPECT_EQ(record->createdAt, kOld) << k.name;
        EXPECT_EQ(record->updatedAt != kOld, k.rewritten) << k.name;
    }
    EXPECT_TRUE(row<ActionRecord>(*db, legacyDeleted.id)->deletedAt);

    // The broken row keeps both its payload and its time, so it was passed over and not written
    // back.
    auto broken = row<ActionRecord>(*db, brokenID);
    EXPECT_EQ(broken->payload, "{not json");
    EXPECT_EQ(broken->updatedAt, kOld);

    auto snippet = row<SnippetRecord>(*db, snippetID);
    EXPECT_EQ(snippet->text, "Сегодня {Дата}");
    EXPECT_NE(snippet->updatedAt, kOld);
    EXPECT_EQ(snippet->createdAt, kOld);
    EXPECT_EQ(snippet->deletedAt, kOld) << "still deleted";
}

// Rows another tool wrote with its own time form are rewritten as the others are.
TEST_F(MigrationTest, RowsWithTimesInAnotherFormAreMigratedToo)
{
    // The pool is a temporary that ends with the statement, so the file is released before the
    // open below. datetime('now') gives no fraction of a second, unlike the form of kOld.
    DatabasePool((dir / AppDatabase::kFileName).string()).write([&](Connection& c) {
        for (const char* table : {"action", "snippet"})
            c.execute(std::string("UPDATE ") + table + " SET createdAt = datetime('now'), updatedAt = datetime('now')");
    });
    // Declared ahead of the macro, which runs its statement in a block of its own, so that the
    // database outlives that block.
    std::unique_ptr<AppDatabase> db;
    ASSERT_NO_THROW(db = AppDatabase::open(dir.path()));
    db->writer().read([&](Connection& c) {
        // Reads the columns by plain SQL, so the check does not depend on the times being readable
        // as a record.
        EXPECT_EQ(c.fetchText("SELECT payload FROM action WHERE id = ?", {legacy.id})->find("{{"), std::string::npos);
        EXPECT_EQ(c.fetchText("SELECT text FROM snippet WHERE id = ?", {snippetID}), "Сегодня {Дата}");
    });
}

// One transaction per migration is what this relies on: v2 changes actions before it reaches the
// snippets, and its failure there must undo the actions as well.
TEST_F(MigrationTest, AFailingMigrationRollsBackAloneAndStopsTheRest)
{
    {
        DatabasePool pool((dir / AppDatabase::kFileName).string());
        pool.write([](Connection& c) {
            // Makes the first update of a snippet fail. The trigger is stored in the file, so it
            // is in force for the open below.
            c.execute(
                "CREATE TRIGGER refuse BEFORE UPDATE ON snippet BEGIN SELECT RAISE(ABORT, 'refused'); END");
        });
    }
    EXPECT_THROW(AppDatabase::open(dir.path()), DatabaseError);

    // A bare pool shows the file as the failure left it; AppDatabase::open would start the
    // migrations again.
    DatabasePool pool((dir / AppDatabase::kFileName).string());
    pool.read([&](Connection& c) {
        EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(c), (std::vector<std::string>{"v1"}));
        // The action rows v2 had already rewritten are back as they were; v3 never ran.
        auto legacyRow = Records::find<ActionRecord>(c, legacy.id);
        EXPECT_EQ(legacyRow->action()->prompt, legacy.prompt);
        EXPECT_EQ(legacyRow->updatedAt, kOld);
        EXPECT_EQ(Records::find<ActionRecord>(c, replacing.id)->action()->mode, ResultMode::replace);
    });
}
