/*
 * Loads a store's JSON object and moves a file it cannot use out of the way. Missing, unreadable
 * and blank files return early with no log line; the other failures set `fault` and fall through
 * to one shared rename and warning.
 */
#include "base/JsonStore.h"

#include "base/FileRead.h"
#include "base/Json.h"
#include "base/LogSink.h"

#include <chrono>
#include <ctime>

namespace base {
namespace {

std::filesystem::path damagedName(const std::filesystem::path& file)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string stem = file.string() + ".damaged-" + stamp;
    std::filesystem::path name = stem;
    std::error_code error;
    // A second file damaged within the same second gets "-2", then "-3", so an earlier copy is not
    // overwritten. If `exists` fails it returns false, which ends the loop.
    for (int copy = 2; std::filesystem::exists(name, error); ++copy)
        name = stem + "-" + std::to_string(copy);
    return name;
}

} // namespace

std::optional<Json> readJsonStore(
    const std::filesystem::path& file, std::string_view storeName, std::uintmax_t maxBytes)
{
    const FileRead read = readRegularFile(file, maxBytes);
    const char* fault = "повреждён";
    if (read.outcome == FileRead::Outcome::notRegular) {
        fault = "не обычный файл";
    } else if (read.outcome == FileRead::Outcome::tooLarge) {
        fault = "слишком велик";
    } else if (!read.isRead()) {
        return std::nullopt;
    } else if (read.text.find_first_not_of(" \t\r\n") == std::string::npos) {
        // Whitespace alone counts as empty; without this branch it would fail to parse and be set
        // aside as damaged.
        return std::nullopt; // nothing in it to keep
    } else if (auto parsed = parseJson(read.text); parsed && parsed->is_object()) {
        return parsed;
    }
    const auto kept = damagedName(file);
    std::error_code error;
    // A failed rename does not throw: its reason goes into the warning, and the caller still gets
    // nullopt.
    std::filesystem::rename(file, kept, error);
    log(LogLevel::warning,
        std::string(storeName) + ": файл " + file.string() + " " + fault
            + (error ? " и не переименован (" + error.message() + ")" : ", сохранён как " + kept.string())
            + "; начинаю со значений по умолчанию");
    return std::nullopt;
}

} // namespace base
