/*
 * Builds the ordered schema history of the database: the first step creates the tables and fills
 * them with starting rows, the later two rewrite stored values in place. Each step works on the
 * connection it is handed and reads the clock only when it runs, so building the migrator touches
 * no data. Both later steps send action payloads through one shared routine that decodes, alters
 * and re-encodes them, while snippet texts are updated directly. Rows that a step does not alter
 * keep their `updatedAt`.
 */
#include "base/Json.h"
#include "core/actions/PromptTemplate.h"
#include "core/storage/AppDatabase.h"
#include "core/storage/Record.h"
#include "core/storage/Records.h"
#include "core/storage/TableDefinition.h"

namespace lexora {

namespace {

void createTables(Connection& c)
{
    // `NOT NULL` is spelled out beside `PRIMARY KEY` because SQLite accepts NULL in a primary key
    // that is not an integer. `deletedAt` stays nullable: the seeded rows start with NULL there.
    c.execute(TableDefinition("action")
                  .column("id", "TEXT", "PRIMARY KEY NOT NULL")
                  .column("payload", "TEXT", "NOT NULL")
                  .column("sortOrder", "INTEGER", "NOT NULL DEFAULT 0")
                  .column("createdAt", "DATETIME", "NOT NULL")
                  .column("updatedAt", "DATETIME", "NOT NULL")
                  .column("deletedAt", "DATETIME")
                  .sql());
    // Only `id` is unique here, so SQLite itself accepts two snippets with the same keyword.
    c.execute(TableDefinition("snippet")
                  .column("id", "TEXT", "PRIMARY KEY NOT NULL")
                  .column("keyword", "TEXT", "NOT NULL")
                  .column("text", "TEXT", "NOT NULL")
                  .column("isEnabled", "BOOLEAN", "NOT NULL DEFAULT 1")
                  .column("createdAt", "DATETIME", "NOT NULL")
                  .column("updatedAt", "DATETIME", "NOT NULL")
                  .column("deletedAt", "DATETIME")
                  .sql());
    c.execute(TableDefinition("pinnedEmoji")
                  .column("id", "TEXT", "PRIMARY KEY NOT NULL")
                  .column("emoji", "TEXT", "NOT NULL")
                  .column("sortOrder", "INTEGER", "NOT NULL DEFAULT 0")
                  .column("createdAt", "DATETIME", "NOT NULL")
                  .column("updatedAt", "DATETIME", "NOT NULL")
                  .column("deletedAt", "DATETIME")
                  .sql());
    c.execute(TableDefinition("setting")
                  .column("key", "TEXT", "PRIMARY KEY NOT NULL")
                  .column("value", "TEXT", "NOT NULL")
                  .column("updatedAt", "DATETIME", "NOT NULL")
                  .sql());
}

// The seeded pins, the heart with its variation selector.
constexpr const char* kSeedEmoji[] = {"👍", "🙏", "😊", "😂", "❤️", "🔥", "✅", "🎉"};

// Actions keep the ids that come with the defaults, while snippets and pins get new UUIDs, so
// their ids differ from one database to the next. All rows share the single `now` as creation and
// update time.
void seed(Connection& c, DatabaseTime now)
{
    for (const AIAction& action : AIAction::defaults())
        Records::insert(c,
            ActionRecord{action.id, ActionRecord::encode(action), action.sortOrder, now, now, std::nullopt});
    Records::insert(c, SnippetRecord{base::newUUID(), ";дата", "{Дата}", true, now, now, std::nullopt});
    Records::insert(c, SnippetRecord{base::newUUID(), ";время", "{Время}", true, now, now, std::nullopt});
    // The post-increment numbers the pins from 0 in array order: 👍 gets 0, 🙏 gets 1 and 🎉, the
    // eighth, gets 7.
    int64_t position = 0;
    for (const char* emoji : kSeedEmoji)
        Records::insert(c, PinnedEmojiRecord{base::newUUID(), emoji, position++, now, now, std::nullopt});
}

// Rewrites every decodable action row (deleted ones too) that `change` alters.
void rewriteActions(
    Connection& c, const AppDatabase::Clock& clock, const std::function<bool(AIAction&)>& change)
{
    // The rows are collected before the first update, because changing a table while a SELECT
    // still steps through it leaves open which rows that SELECT returns.
    std::vector<std::pair<std::string, ActionRecord>> rows;
    c.forEachRow("SELECT id, payload FROM action", {}, [&](const Row& row) {
        ActionRecord record;
        record.payload = row.text("payload");
        rows.emplace_back(row.text("id"), std::move(record));
    });
    for (const auto& [id, record] : rows) {
        // A payload that yields no action is skipped and stays as stored. `change` edits the
        // decoded copy and must return false when it left it alone, or the row is written again
        // with a new `updatedAt`.
        auto action = record.action();
        if (!action || !change(*action))
            continue;
        ActionRecord::updatePayload(c, id, ActionRecord::encode(*action), action->sortOrder, clock());
    }
}

} // namespace

DatabaseMigrator AppDatabase::migrator(const Clock& clock)
{
    DatabaseMigrator migrator;
    // Each step captures the clock by value, since the returned migrator outlives this call and
    // the reference may not.
    migrator.registerMigration("v1", [clock](Connection& c) {
        createTables(c);
        seed(c, clock());
    });
    migrator.registerMigration("v2-readable-variables", [clock](Connection& c) {
        rewriteActions(c, clock, [](AIAction& action) {
            std::string migrated = PromptTemplate::migrateLegacy(action.prompt);
            if (migrated == action.prompt)
                return false;
            action.prompt = std::move(migrated);
            return true;
        });
        // There is no filter on `deletedAt`, so deleted snippets are converted too; as above,
        // reading ends before writing starts.
        std::vector<std::pair<std::string, std::string>> texts;
        c.forEachRow("SELECT id, text FROM snippet", {},
            [&](const Row& row) { texts.emplace_back(row.text("id"), row.text("text")); });
        for (const auto& [id, text] : texts) {
            std::string migrated = PromptTemplate::migrateLegacy(text);
            if (migrated != text)
                c.execute("UPDATE snippet SET text = ?, updatedAt = ? WHERE id = ?", {migrated, clock(), id});
        }
    });
    migrator.registerMigration("v3-auto-result-mode", [clock](Connection& c) {
        rewriteActions(c, clock, [](AIAction& action) {
            if (action.mode != ResultMode::replace)
                return false;
            action.mode = ResultMode::auto_;
            return true;
        });
    });
    return migrator;
}

} // namespace lexora
