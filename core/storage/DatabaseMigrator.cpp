/*
 * Brings a database up to date by running the registered steps that its bookkeeping table does not
 * list yet. Registration only collects entries; the work happens while the writer is held
 * exclusively, where the table is created if needed, its identifiers are read once, and each
 * missing step runs in a transaction that also records it.
 */
#include "core/storage/DatabaseMigrator.h"

#include <algorithm>
#include <stdexcept>

namespace lexora {

void DatabaseMigrator::registerMigration(std::string identifier, Migration migration)
{
    // The scan throws before anything is added, so a refused duplicate leaves the list as it was.
    for (const Entry& entry : migrations_)
        if (entry.identifier == identifier)
            throw std::logic_error("migration registered twice: " + identifier);
    migrations_.push_back({std::move(identifier), std::move(migration)});
}

std::vector<std::string> DatabaseMigrator::appliedIdentifiers(Connection& connection)
{
    std::vector<std::string> identifiers;
    connection.forEachRow("SELECT identifier FROM " + Connection::quote(kTableName) + " ORDER BY rowid", {},
        [&](const Row& row) { identifiers.push_back(row.text("identifier")); });
    return identifiers;
}

void DatabaseMigrator::migrate(DatabaseWriter& writer) const
{
    std::string table = Connection::quote(kTableName);
    writer.exclusive([&](Connection& connection) {
        connection.execute("CREATE TABLE IF NOT EXISTS " + table + " (identifier TEXT NOT NULL PRIMARY KEY)");
        std::vector<std::string> applied = appliedIdentifiers(connection);
        for (const Entry& entry : migrations_) {
            // Only registered entries are looked up, so a recorded identifier that no entry
            // carries is passed over.
            if (std::find(applied.begin(), applied.end(), entry.identifier) != applied.end())
                continue;
            connection.transaction([&] {
                // Another process may have applied it since the list was read.
                if (connection.fetchInt64(
                        "SELECT 1 FROM " + table + " WHERE identifier = ?", {entry.identifier}))
                    return;
                // The step and its bookkeeping row share the transaction: if either throws,
                // neither stays, and the next run tries the step again.
                entry.migration(connection);
                connection.execute("INSERT INTO " + table + " (identifier) VALUES (?)", {entry.identifier});
            });
        }
    });
}

} // namespace lexora
