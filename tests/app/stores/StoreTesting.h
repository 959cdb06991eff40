#pragma once

#include "app/stores/Storage.h"
#include "kit/diagnostics/DiagnosticsTesting.h"

#include <algorithm>
#include <memory>
#include <string>

namespace test {

// A storage over a fresh in-memory database, and ways to make its operations fail.
struct StorageFixture {
    std::unique_ptr<lexora::Storage> storage
        = std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt);

    lexora::AppDatabase& db() { return storage->db(); }
    void sql(const std::string& statement)
    {
        db().writer().write([&](lexora::Connection& c) { c.executeScript(statement); });
    }
    // Every write of `table` (INSERT, UPDATE) fails with "refused".
    void refuseWrites(const std::string& table)
    {
        for (const char* event : {"INSERT", "UPDATE"})
            sql("CREATE TRIGGER \"refuse_" + table + "_" + event + "\" BEFORE " + event + " ON \"" + table
                + "\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    void allowWrites(const std::string& table)
    {
        for (const char* event : {"INSERT", "UPDATE"})
            sql("DROP TRIGGER \"refuse_" + table + "_" + event + "\"");
    }
    // How many journal lines so far contain `text`.
    static long logged(const std::string& text)
    {
        auto entries = orvane::DiagnosticsTesting::unifiedLogEntries();
        return std::count_if(entries.begin(), entries.end(),
            [&](const auto& e) { return e.message.find(text) != std::string::npos; });
    }
};

// The storage's error sentence, "<none>" without one.
inline std::string errorText(lexora::Storage& storage) { return storage.error().get().value_or("<none>"); }

} // namespace test
