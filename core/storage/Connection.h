#pragma once

#include "core/storage/DatabaseTime.h"
#include "core/storage/SqlValue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lexora {

class Statement;

// The current row of a statement, read by column name. Reading a column that the statement
// does not return throws `DatabaseError`.
class Row {
public:
    explicit Row(const Statement& statement)
        : statement_(statement)
    {
    }

    bool isNull(std::string_view column) const;
    std::string text(std::string_view column) const;
    int64_t int64(std::string_view column) const;
    bool boolean(std::string_view column) const;
    // Throws when the text is not in the stored time form.
    DatabaseTime time(std::string_view column) const;
    std::optional<std::string> optionalText(std::string_view column) const;
    std::optional<int64_t> optionalInt64(std::string_view column) const;
    std::optional<DatabaseTime> optionalTime(std::string_view column) const;

private:
    int index(std::string_view column) const;
    const Statement& statement_;
};

// A prepared statement; finalised with the object.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Positional arguments, counted from 1 as SQLite does.
    void bind(int position, const SqlValue& value);
    void bindAll(const std::vector<SqlValue>& values);
    // Advances to the next row; false when done.
    bool step();
    void reset();

    Row row() const { return Row(*this); }
    int columnIndex(std::string_view name) const;
    sqlite3_stmt* handle() const { return stmt_; }
    const std::string& sql() const { return sql_; }

private:
    [[noreturn]] void fail() const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
    std::unordered_map<std::string, int> columns_;
};

// One SQLite connection; closed with the object. Not thread-safe: the pool and the queue give
// each connection to one thread at a time.
class Connection {
public:
    enum class Mode { readWrite, readOnly };

    // A file path (created when missing in read-write mode) or ":memory:" for a private database.
    Connection(const std::string& path, Mode mode);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement to its end.
    void execute(std::string_view sql, const std::vector<SqlValue>& arguments = {});
    // Runs several statements without arguments.
    void executeScript(std::string_view sql);
    // Calls `onRow` for each row of the result.
    void forEachRow(std::string_view sql, const std::vector<SqlValue>& arguments,
        const std::function<void(const Row&)>& onRow);
    // The first column of the first row; nullopt without a row or for NULL.
    std::optional<int64_t> fetchInt64(std::string_view sql, const std::vector<SqlValue>& arguments = {});
    std::optional<std::string> fetchText(std::string_view sql, const std::vector<SqlValue>& arguments = {});

    // Runs `body` in a transaction (BEGIN IMMEDIATE), or in a savepoint when one is already
    // open: committed when `body` returns, rolled back when it throws.
    void transaction(const std::function<void()>& body);
    // Runs `body` in a deferred transaction (one snapshot in WAL mode); inside an open
    // transaction it simply runs.
    void readTransaction(const std::function<void()>& body);
    bool isInTransaction() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int64_t changes() const;

    void setBusyTimeout(std::chrono::milliseconds timeout);
    sqlite3* handle() const { return db_; }

    // SQL identifier quoting: "name" with inner quotes doubled.
    static std::string quote(std::string_view identifier);

private:
    [[noreturn]] void fail(std::string_view sql = {}) const;

    sqlite3* db_ = nullptr;
    int savepointDepth_ = 0;
};

} // namespace lexora
