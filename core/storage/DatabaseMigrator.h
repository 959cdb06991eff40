#pragma once

#include "core/storage/DatabaseWriter.h"

#include <functional>
#include <string>
#include <vector>

namespace lexora {

// Named schema migrations, each applied once and in registration order, in its own transaction
// together with its row in the bookkeeping table.
class DatabaseMigrator {
public:
    // The bookkeeping table: one TEXT column `identifier`, the primary key.
    static constexpr const char* kTableName = "appliedMigration";

    using Migration = std::function<void(Connection&)>;

    void registerMigration(std::string identifier, Migration migration);
    // Applies the pending migrations. The first that throws is rolled back, those after it do not
    // run, and its error is thrown; the ones before it stay applied.
    void migrate(DatabaseWriter& writer) const;

    // The identifiers recorded as applied, in the order they were recorded.
    static std::vector<std::string> appliedIdentifiers(Connection& connection);

private:
    struct Entry {
        std::string identifier;
        Migration migration;
    };
    std::vector<Entry> migrations_;
};

} // namespace lexora
