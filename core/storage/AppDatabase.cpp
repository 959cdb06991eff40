/*
 * Opens the SQLite database and keeps actions, snippets, pinned emoji and settings in it. Reads
 * use writer_ directly, while writes go through writable(), which on a database opened for reading
 * first tries to open the file for writing and replaces writer_. An action is stored as one
 * encoded payload beside its sort order, the rest as ordinary columns. Deleting or unpinning only
 * sets deletedAt, and the list queries skip such rows. Each write takes the clock once, so all
 * rows it changes carry the same time.
 */
#include "core/storage/AppDatabase.h"

#include "base/Error.h"
#include "base/Json.h"
#include "base/LogSink.h"
#include "base/PercentEncoding.h"
#include "base/PrivateFiles.h"
#include "base/XdgPaths.h"
#include "core/storage/DatabaseError.h"
#include "core/storage/Record.h"
#include "core/storage/Records.h"

#include <system_error>

namespace lexora {

namespace {

// The order matters: the folder comes first, and the database file is created before SQLite opens
// it, because SQLite would create it with its own default permissions.
std::unique_ptr<DatabasePool> openWriter(const std::filesystem::path& folder)
{
    if (!base::makePrivateFolder(folder))
        throw base::Error("не удалось создать папку " + folder.string());
    // SQLite gives the -wal and -shm files the database file's permissions.
    const auto file = folder / AppDatabase::kFileName;
    std::error_code unknown;
    // A file that does not exist yet passes; a folder or a device under this name stops here with
    // a clear message.
    if (std::filesystem::exists(file, unknown) && !std::filesystem::is_regular_file(file, unknown))
        throw base::Error("на месте файла " + file.string() + " не обычный файл");
    base::createPrivateFile(file);
    // Files left by an earlier run exist already and would not take over the database file's
    // permissions.
    for (const char* suffix : {"-wal", "-shm"})
        base::makePrivateFile(file.string() + suffix);
    auto pool = std::make_unique<DatabasePool>(file.string());
    // SQLite falls back to reading by itself where it cannot write (a read-only mount that still
    // holds the -wal and -shm files of a killed run): that is no database for writing.
    if (pool->isReadOnly())
        throw base::Error("файл " + file.string() + " доступен только для чтения");
    return pool;
}

} // namespace

AppDatabase::AppDatabase(std::unique_ptr<DatabaseWriter> writer, Clock clock)
    : writer_(std::move(writer))
    , clock_(std::move(clock))
{
    // Runs on every way of opening, so the other methods can count on the current tables. It uses
    // clock_ because the parameter has been moved from.
    migrator(clock_).migrate(*writer_);
}

std::filesystem::path AppDatabase::defaultFolder() { return base::xdgDataHome() / "Lexora"; }

std::unique_ptr<AppDatabase> AppDatabase::openDefault() { return open(defaultFolder()); }

std::unique_ptr<AppDatabase> AppDatabase::open(const std::filesystem::path& folder, Clock clock)
{
    return std::make_unique<AppDatabase>(openWriter(folder), std::move(clock));
}

std::unique_ptr<AppDatabase> AppDatabase::openReadOnly(const std::filesystem::path& folder, Clock clock)
{
    const auto file = folder / kFileName;
    std::error_code missing;
    // Without this check a missing file would fail the first open below and then be tried again as
    // a copy in memory.
    if (!std::filesystem::is_regular_file(file, missing))
        throw base::Error("нет файла " + file.string());
    // A "?" or "#" in a folder name would otherwise end the path within the URI.
    const std::string uri = "file:" + base::percentEncoded(file.string(), "/");
    std::unique_ptr<AppDatabase> db;
    try {
        // The constructor migrates too, so a migration that fails with a DatabaseError also leads
        // to the copy in memory. `clock` is passed by copy because that second attempt needs it.
        db = std::make_unique<AppDatabase>(std::make_unique<DatabasePool>(uri + "?mode=ro"), clock);
    } catch (const DatabaseError&) {
        // A write-ahead log is read in place only beside its -shm file, which a read-only folder
        // may lack and cannot get. The file and its log are then read whole into memory, so that
        // nothing is left on disk however the program ends.
        db = std::make_unique<AppDatabase>(std::make_unique<DatabaseQueue>(file), clock);
    }
    // The folder is captured by value, as the function is called long after this one returns. A
    // set reopen_ is also what tells writable() that the database was opened for reading.
    db->reopen_ = [folder] { return openWriter(folder); };
    return db;
}

// Gives the writer to use for one write. A later call may replace writer_ and destroy the old one,
// so the reference must not be kept.
DatabaseWriter& AppDatabase::writable()
{
    if (!reopen_)
        return *writer_;
    std::unique_ptr<DatabaseWriter> reopened;
    try {
        reopened = reopen_();
        // Migrated before it replaces writer_, so a failure here leaves the present connection as
        // it was.
        migrator(clock_).migrate(*reopened);
    } catch (const DatabaseError& error) {
        // Still no room: that is the cause to name, not the read-only copy the write would meet.
        if (error.isOutOfSpace())
            throw;
        // reopen_ stays set, so the next write tries again; this one goes to the present writer
        // and meets its error.
        return *writer_;
    } catch (const std::exception&) {
        return *writer_;
    }
    // From here on reads also come from the reopened file, not from the copy that may have been
    // held in memory.
    writer_ = std::move(reopened);
    reopen_ = nullptr;
    base::log(base::LogLevel::info, "База снова открыта для записи");
    return *writer_;
}

std::unique_ptr<AppDatabase> AppDatabase::inMemory(Clock clock)
{
    return std::make_unique<AppDatabase>(std::make_unique<DatabaseQueue>(), std::move(clock));
}

// --- actions

std::vector<AIAction> AppDatabase::actions()
{
    struct Row_ {
        std::string id;
        std::string payload;
    };
    // The rows are copied out first, so decoding happens after the read has ended.
    auto rows = writer_->read([](Connection& c) {
        std::vector<Row_> found;
        c.forEachRow("SELECT id, payload FROM action WHERE deletedAt IS NULL ORDER BY sortOrder", {},
            [&](const Row& row) {
                found.push_back({row.text("id"), row.text("payload")});
            });
        return found;
    });
    // Every row is read each time; only the decoding of a payload text seen before is reused.
    std::lock_guard lock(decodedMutex_);
    // Built anew on each call: entries of rows that are gone or deleted are not carried over, so
    // the cache does not grow beyond the rows just read.
    std::unordered_map<std::string, DecodedPayload> decoded;
    std::vector<AIAction> actions;
    actions.reserve(rows.size());
    for (Row_& row : rows) {
        auto known = decoded_.find(row.id);
        // The payload text itself is compared, so a change made by another program is noticed as
        // well.
        if (known == decoded_.end() || known->second.payload != row.payload) {
            ActionRecord record;
            record.payload = row.payload;
            // `record` holds its own copy of the payload, so the row's text can be moved into the
            // cache.
            decoded[row.id] = {std::move(row.payload), record.action()};
        } else {
            // Moving out of decoded_ is fine because the whole map is replaced below.
            decoded[row.id] = std::move(known->second);
        }
        // A payload that gave no action is cached in the same way, so it is left out here without
        // being decoded again each time.
        if (const auto& action = decoded[row.id].action)
            actions.push_back(*action);
    }
    decoded_ = std::move(decoded);
    return actions;
}

void AppDatabase::save(const AIAction& action)
{
    DatabaseTime now = clock_();
    std::string payload = ActionRecord::encode(action);
    writable().write([&](Connection& c) {
        // An insert follows only when the update found no row to change.
        if (!ActionRecord::updatePayload(c, action.id, payload, action.sortOrder, now))
            Records::insert(c, ActionRecord{action.id, payload, action.sortOrder, now, now, std::nullopt});
    });
}

void AppDatabase::deleteAction(const std::string& id) { softDelete(ActionRecord::kTable, id); }

void AppDatabase::reorderActions(const std::vector<std::string>& ids)
{
    DatabaseTime now = clock_();
    writable().write([&](Connection& c) {
        // Ids that are unknown or cannot be decoded are skipped but still use up their position:
        // with the middle one of three missing, the others get 0 and 2. The order is unchanged.
        for (size_t position = 0; position < ids.size(); ++position) {
            ActionRecord record;
            auto payload = c.fetchText("SELECT payload FROM action WHERE id = ?", {ids[position]});
            if (!payload)
                continue;
            record.payload = std::move(*payload);
            auto action = record.action();
            if (!action)
                continue;
            // The sort order stands both in the payload and in its own column, so the action is
            // encoded again and both are written together.
            action->sortOrder = int64_t(position);
            ActionRecord::updatePayload(c, ids[position], ActionRecord::encode(*action), action->sortOrder, now);
        }
    });
}

// --- snippets

std::vector<Snippet> AppDatabase::snippets(std::vector<PassedOverRow>* passedOver)
{
    std::vector<PassedOverRow> unread;
    auto records = writer_->read([&](Connection& c) {
        std::vector<SnippetRecord> found;
        c.forEachRow("SELECT " + Records::columnList(SnippetRecord::columns())
                + " FROM snippet WHERE deletedAt IS NULL ORDER BY keyword",
            {}, [&](const Row& row) {
                // One row that another tool wrote in its own way must not hide all the others.
                try {
                    found.push_back(SnippetRecord::fromRow(row));
                } catch (const DatabaseError& error) {
                    unread.push_back({row.text("id"), row.text("keyword"), error.message()});
                }
            });
        return found;
    });
    // Replaces the caller's list, even with an empty one, so nothing from an earlier call remains
    // in it.
    if (passedOver)
        *passedOver = std::move(unread);
    std::vector<Snippet> snippets;
    snippets.reserve(records.size());
    for (SnippetRecord& record : records) {
        std::string id = base::normalizedUUID(record.id).value_or(base::newUUID());
        snippets.push_back(
            {std::move(id), std::move(record.keyword), std::move(record.text), record.isEnabled});
    }
    return snippets;
}

void AppDatabase::save(const Snippet& snippet)
{
    DatabaseTime now = clock_();
    writable().write([&](Connection& c) {
        // Only what changes is written: the row's other times stay unread and as they were.
        c.execute("UPDATE snippet SET keyword = ?, text = ?, isEnabled = ?, updatedAt = ? WHERE id = ?",
            {snippet.keyword, snippet.text, snippet.isEnabled, now, snippet.id});
        // SQLite counts matched rows even when their values stay the same, so 0 means that no row
        // has this id.
        if (c.changes() == 0) {
            Records::insert(c,
                SnippetRecord{
                    snippet.id, snippet.keyword, snippet.text, snippet.isEnabled, now, now, std::nullopt});
        }
    });
}

void AppDatabase::deleteSnippet(const std::string& id) { softDelete(SnippetRecord::kTable, id); }

// A table name cannot be a bound parameter, so it is quoted into the statement, while the id is
// bound. An unknown id changes nothing.
void AppDatabase::softDelete(const char* table, const std::string& id)
{
    DatabaseTime now = clock_();
    writable().write([&](Connection& c) {
        c.execute("UPDATE " + Connection::quote(table) + " SET deletedAt = ?, updatedAt = ? WHERE id = ?",
            {now, now, id});
    });
}

// --- pinned emoji

std::vector<std::string> AppDatabase::pinnedEmoji()
{
    return writer_->read([](Connection& c) {
        std::vector<std::string> emoji;
        c.forEachRow("SELECT emoji FROM \"pinnedEmoji\" WHERE deletedAt IS NULL ORDER BY sortOrder", {},
            [&](const Row& row) { emoji.push_back(row.text("emoji")); });
        return emoji;
    });
}

// Takes the caller's connection so that placePinned can pin and reorder within one write. Returns
// true when the emoji is pinned afterwards.
bool AppDatabase::togglePin(Connection& c, const std::string& emoji, DatabaseTime now)
{
    c.execute("UPDATE \"pinnedEmoji\" SET deletedAt = ?, updatedAt = ? WHERE emoji = ? AND deletedAt IS NULL",
        {now, now, emoji});
    // The update is the test as well: a changed row means the emoji was pinned and now is not.
    if (c.changes() > 0)
        return false;
    // New pins go to the end: with orders 0, 1 and 4 the next is 5. MAX over no rows is NULL, so
    // the first pin gets 0.
    auto last = c.fetchInt64("SELECT MAX(sortOrder) FROM \"pinnedEmoji\" WHERE deletedAt IS NULL");
    Records::insert(
        c, PinnedEmojiRecord{base::newUUID(), emoji, last ? *last + 1 : 0, now, now, std::nullopt});
    return true;
}

bool AppDatabase::togglePin(const std::string& emoji)
{
    DatabaseTime now = clock_();
    return writable().write([&](Connection& c) { return togglePin(c, emoji, now); });
}

// Pins missing from `emoji` keep their old order and may share a number with a listed one. An
// emoji that is not pinned matches no row.
void AppDatabase::reorderPinned(Connection& c, const std::vector<std::string>& emoji, DatabaseTime now)
{
    for (size_t position = 0; position < emoji.size(); ++position)
        c.execute(
            "UPDATE \"pinnedEmoji\" SET sortOrder = ?, updatedAt = ? WHERE emoji = ? AND deletedAt IS NULL",
            {int64_t(position), now, emoji[position]});
}

void AppDatabase::reorderPinned(const std::vector<std::string>& emoji)
{
    DatabaseTime now = clock_();
    writable().write([&](Connection& c) { reorderPinned(c, emoji, now); });
}

void AppDatabase::placePinned(const std::string& emoji, bool pinFirst, const std::vector<std::string>& order)
{
    DatabaseTime now = clock_();
    writable().write([&](Connection& c) {
        // Pin only what is not pinned yet: a toggle of a pin the caller's list missed would
        // unpin it while the caller shows it placed.
        if (pinFirst
            && !c.fetchInt64(
                "SELECT 1 FROM \"pinnedEmoji\" WHERE emoji = ? AND deletedAt IS NULL LIMIT 1", {emoji}))
            togglePin(c, emoji, now);
        // Runs after the pinning, so the new pin takes its place from `order` and not the one at
        // the end that togglePin gave it.
        reorderPinned(c, order, now);
    });
}

// --- settings

std::optional<std::string> AppDatabase::setting(const std::string& key)
{
    return writer_->read(
        [&](Connection& c) { return c.fetchText("SELECT value FROM setting WHERE key = ?", {key}); });
}

void AppDatabase::setSetting(const std::string& key, const std::string& value)
{
    writable().write([&](Connection& c) {
        // One statement serves both a new and a known key; `excluded` is the row that the insert
        // would have added.
        c.execute("INSERT INTO setting (key, value, updatedAt) VALUES (?, ?, ?)\n"
                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updatedAt = excluded.updatedAt",
            {key, value, clock_()});
    });
}

} // namespace lexora
