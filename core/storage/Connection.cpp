/*
 * Wraps SQLite's C interface so that failures surface as `DatabaseError` and handles are released
 * by destructors. The query helpers share one path: prepare a statement, bind its arguments, step
 * it, and let a row view look columns up by name in the map built at preparation. Errors are read
 * from the connection handle, so they must be captured before another call on it replaces them.
 * Transactions nest by turning inner ones into savepoints.
 */
#include "core/storage/Connection.h"

#include "core/storage/DatabaseError.h"

#include <sqlite3.h>

namespace lexora {

// --- Row

int Row::index(std::string_view column) const { return statement_.columnIndex(column); }

// Must be asked before the value is read: SQLite leaves the column type undefined once a read has
// converted the value. The optional readers below keep to this order.
bool Row::isNull(std::string_view column) const
{
    return sqlite3_column_type(statement_.handle(), index(column)) == SQLITE_NULL;
}

std::string Row::text(std::string_view column) const
{
    int i = index(column);
    // The text is fetched before its length, because fetching may convert the value to UTF-8 and
    // change the byte count. Taking the length from SQLite also keeps text with embedded NUL bytes
    // whole. NULL reads as an empty string.
    auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_.handle(), i));
    if (!bytes)
        return {};
    return std::string(bytes, size_t(sqlite3_column_bytes(statement_.handle(), i)));
}

// SQLite converts as it reads, so NULL and text that does not start with a number give 0; use
// `optionalInt64` where NULL matters.
int64_t Row::int64(std::string_view column) const
{
    return sqlite3_column_int64(statement_.handle(), index(column));
}

bool Row::boolean(std::string_view column) const { return int64(column) != 0; }

DatabaseTime Row::time(std::string_view column) const
{
    std::string stored = text(column);
    if (auto parsed = parseDatabaseTime(stored))
        return *parsed;
    throw DatabaseError(SQLITE_MISMATCH, SQLITE_MISMATCH,
        "column " + std::string(column) + " holds no time: \"" + stored + "\"");
}

std::optional<std::string> Row::optionalText(std::string_view column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::optional<int64_t> Row::optionalInt64(std::string_view column) const
{
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

std::optional<DatabaseTime> Row::optionalTime(std::string_view column) const
{
    if (isNull(column))
        return std::nullopt;
    return time(column);
}

// --- Statement

Statement::Statement(sqlite3* db, std::string_view sql)
    : db_(db)
    , sql_(sql)
{
    // Only the first statement in `sql` is compiled; the tail pointer is not requested. On an
    // error SQLite leaves `stmt_` null, so nothing leaks although the destructor does not run
    // after a throwing constructor.
    if (sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        fail();
    int count = sqlite3_column_count(stmt_);
    // `emplace` keeps the first of two equal names: after `SELECT 1 AS x, 2 AS x`, reading `x`
    // gives 1.
    for (int i = 0; i < count; ++i)
        columns_.emplace(sqlite3_column_name(stmt_, i), i);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::fail() const
{
    throw DatabaseError::of(db_, sql_);
}

void Statement::bind(int position, const SqlValue& value)
{
    int rc = std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return sqlite3_bind_null(stmt_, position);
            else if constexpr (std::is_same_v<T, int64_t>)
                return sqlite3_bind_int64(stmt_, position, v);
            else
                return sqlite3_bind_text(stmt_, position, v.data(), int(v.size()), SQLITE_TRANSIENT);
        },
        value.storage());
    if (rc != SQLITE_OK)
        fail();
}

void Statement::bindAll(const std::vector<SqlValue>& values)
{
    // SQLite treats an unbound parameter as NULL, so without this check `WHERE id = ?` with no
    // argument would quietly match nothing.
    if (int(values.size()) != sqlite3_bind_parameter_count(stmt_))
        throw DatabaseError(SQLITE_RANGE, SQLITE_RANGE,
            "statement takes " + std::to_string(sqlite3_bind_parameter_count(stmt_)) + " arguments, given "
                + std::to_string(values.size()),
            sql_);
    for (size_t i = 0; i < values.size(); ++i)
        bind(int(i + 1), values[i]);
}

bool Statement::step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

void Statement::reset()
{
    // The result is ignored because it only repeats the failure of the last step, which `step` has
    // already thrown. Resetting keeps the bindings, hence the separate clearing.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnIndex(std::string_view name) const
{
    // The lookup is case-sensitive, unlike column names in SQL itself.
    auto found = columns_.find(std::string(name));
    if (found == columns_.end())
        throw DatabaseError(SQLITE_RANGE, SQLITE_RANGE, "no column " + std::string(name), sql_);
    return found->second;
}

// --- Connection

Connection::Connection(const std::string& path, Mode mode)
{
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    flags |= mode == Mode::readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. Its error is copied first,
        // since closing frees it, and the handle is closed here because the destructor will not
        // run.
        DatabaseError error = db_
            ? DatabaseError::of(db_)
            : DatabaseError(rc, rc, sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw error;
    }
    // From here on result codes carry detail in their higher bits, which is why `DatabaseError`
    // masks them: 778 & 0xff gives 10, `SQLITE_IOERR`.
    sqlite3_extended_result_codes(db_, 1);
}

Connection::~Connection() { sqlite3_close_v2(db_); }

void Connection::fail(std::string_view sql) const
{
    throw DatabaseError::of(db_, std::string(sql));
}

std::string Connection::quote(std::string_view identifier)
{
    std::string quoted = "\"";
    for (char c : identifier) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

void Connection::execute(std::string_view sql, const std::vector<SqlValue>& arguments)
{
    Statement statement(db_, sql);
    statement.bindAll(arguments);
    while (statement.step()) { }
}

void Connection::executeScript(std::string_view sql)
{
    // `sqlite3_exec` needs a terminating NUL, which a `string_view` does not promise.
    std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string reason = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw DatabaseError(sqlite3_errcode(db_), sqlite3_extended_errcode(db_), reason, text);
    }
}

void Connection::forEachRow(std::string_view sql, const std::vector<SqlValue>& arguments,
    const std::function<void(const Row&)>& onRow)
{
    Statement statement(db_, sql);
    statement.bindAll(arguments);
    // The row is a view of the live statement: it moves on with the next step and must not be kept
    // after `onRow` returns.
    while (statement.step())
        onRow(statement.row());
}

std::optional<int64_t> Connection::fetchInt64(std::string_view sql, const std::vector<SqlValue>& arguments)
{
    Statement statement(db_, sql);
    statement.bindAll(arguments);
    if (!statement.step() || sqlite3_column_type(statement.handle(), 0) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(statement.handle(), 0);
}

std::optional<std::string> Connection::fetchText(std::string_view sql, const std::vector<SqlValue>& arguments)
{
    Statement statement(db_, sql);
    statement.bindAll(arguments);
    if (!statement.step() || sqlite3_column_type(statement.handle(), 0) == SQLITE_NULL)
        return std::nullopt;
    auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle(), 0));
    return std::string(bytes, size_t(sqlite3_column_bytes(statement.handle(), 0)));
}

bool Connection::isInTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

int64_t Connection::changes() const { return sqlite3_changes64(db_); }

void Connection::setBusyTimeout(std::chrono::milliseconds timeout)
{
    if (sqlite3_busy_timeout(db_, int(timeout.count())) != SQLITE_OK)
        fail();
}

void Connection::transaction(const std::function<void()>& body)
{
    if (!isInTransaction()) {
        // Taking the write lock at once makes a competing writer show up before `body` runs, not
        // halfway through it. It stands outside the `try` because a failed BEGIN leaves nothing to
        // undo.
        execute("BEGIN IMMEDIATE");
        try {
            body();
            execute("COMMIT");
        } catch (...) {
            // A failed COMMIT or a body that threw: undo whatever is still open. SQLite may have
            // rolled back already (for example after SQLITE_FULL).
            if (isInTransaction())
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return;
    }
    // The first nested call uses `s1`, one inside it `s2`. The guard lowers the depth on every
    // exit, including a failed SAVEPOINT.
    std::string name = "s" + std::to_string(++savepointDepth_);
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } depth{savepointDepth_};
    execute("SAVEPOINT " + name);
    try {
        body();
        execute("RELEASE " + name);
    } catch (...) {
        if (isInTransaction()) {
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must
            // follow. Both use `sqlite3_exec` directly, so that a failure here cannot replace the
            // exception being rethrown.
            sqlite3_exec(db_, ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, nullptr);
            sqlite3_exec(db_, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
        }
        throw;
    }
}

void Connection::readTransaction(const std::function<void()>& body)
{
    if (isInTransaction()) {
        body();
        return;
    }
    // The snapshot is taken at the first read inside `body`, not at this BEGIN.
    execute("BEGIN DEFERRED");
    try {
        body();
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // A read changes nothing, so ending it cannot lose work; a failure here is still reported.
    execute("COMMIT");
}

} // namespace lexora
