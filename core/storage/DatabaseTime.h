#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// Times as the database keeps them: milliseconds of UTC, stored as "yyyy-MM-dd HH:mm:ss.SSS".
using DatabaseTime = std::chrono::sys_time<std::chrono::milliseconds>;

DatabaseTime databaseNow();
std::string formatDatabaseTime(DatabaseTime time);
// nullopt for text not in the stored form.
std::optional<DatabaseTime> parseDatabaseTime(std::string_view text);

} // namespace lexora
