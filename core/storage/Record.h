#pragma once

#include "core/storage/Connection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// Records mapped to tables by field name. A record type `R` provides
//   static constexpr const char* kTable;
//   static const std::vector<std::string>& columns();  // table order, the primary key first
//   std::vector<SqlValue> values() const;               // the same order
//   static R fromRow(const Row&);
namespace Records {

std::string columnList(const std::vector<std::string>& columns);

template <class R> void insert(Connection& connection, const R& record)
{
    const auto& columns = R::columns();
    std::string placeholders;
    for (size_t i = 0; i < columns.size(); ++i)
        placeholders += i == 0 ? "?" : ", ?";
    connection.execute("INSERT INTO " + Connection::quote(R::kTable) + " (" + columnList(columns)
            + ") VALUES (" + placeholders + ")",
        record.values());
}

// Writes every column but the key, WHERE the key is the record's.
template <class R> void update(Connection& connection, const R& record)
{
    const auto& columns = R::columns();
    std::vector<SqlValue> values = record.values();
    std::string assignments;
    std::vector<SqlValue> arguments;
    for (size_t i = 1; i < columns.size(); ++i) {
        assignments += (i == 1 ? "" : ", ") + Connection::quote(columns[i]) + " = ?";
        arguments.push_back(values[i]);
    }
    arguments.push_back(values[0]);
    connection.execute("UPDATE " + Connection::quote(R::kTable) + " SET " + assignments + " WHERE "
            + Connection::quote(columns[0]) + " = ?",
        arguments);
}

// `tail` is what follows the table name: a WHERE clause and an ORDER BY, with `?` arguments.
template <class R>
std::vector<R> fetchAll(
    Connection& connection, std::string_view tail = {}, const std::vector<SqlValue>& arguments = {})
{
    std::vector<R> records;
    connection.forEachRow("SELECT " + columnList(R::columns()) + " FROM " + Connection::quote(R::kTable) + " "
            + std::string(tail),
        arguments, [&](const Row& row) { records.push_back(R::fromRow(row)); });
    return records;
}

template <class R>
std::optional<R> fetchOne(
    Connection& connection, std::string_view tail, const std::vector<SqlValue>& arguments)
{
    std::optional<R> record;
    connection.forEachRow("SELECT " + columnList(R::columns()) + " FROM " + Connection::quote(R::kTable) + " "
            + std::string(tail) + " LIMIT 1",
        arguments, [&](const Row& row) { record.emplace(R::fromRow(row)); });
    return record;
}

template <class R> std::optional<R> find(Connection& connection, const SqlValue& key)
{
    return fetchOne<R>(connection, "WHERE " + Connection::quote(R::columns()[0]) + " = ?", {key});
}

} // namespace Records
} // namespace lexora
