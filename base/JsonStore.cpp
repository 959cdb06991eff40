#include "base/JsonStore.h"

#include "base/Json.h"

#include "base/LogSink.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    for (int copy = 2; std::filesystem::exists(name, error); ++copy)
        name = stem + "-" + std::to_string(copy);
    return name;
}

} // namespace

std::optional<Json> readJsonStore(const std::filesystem::path& file, std::string_view storeName)
{
    // Without O_NONBLOCK a pipe in the file's place would hold the open until a writer came.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info { };
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::string text;
    char buffer[65536];
    for (ssize_t count = 0; regular && (count = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, size_t(count));
    }
    ::close(fd);
    const char* fault = "повреждён";
    if (!regular) {
        fault = "не обычный файл";
    } else if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        return std::nullopt; // nothing in it to keep
    } else if (auto parsed = parseJson(text); parsed && parsed->is_object()) {
        return parsed;
    }
    const auto kept = damagedName(file);
    std::error_code error;
    std::filesystem::rename(file, kept, error);
    log(LogLevel::warning,
        std::string(storeName) + ": файл " + file.string() + " " + fault
            + (error ? " и не переименован (" + error.message() + ")" : ", сохранён как " + kept.string())
            + "; начинаю со значений по умолчанию");
    return std::nullopt;
}

} // namespace base
