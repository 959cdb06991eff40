/*
 * Gathers facts about the machine and the program as a map of strings. collect reads system files
 * and calls, and hands the raw results to small parsing and formatting functions that also work on
 * sample text alone. A source that can't be read gives way to the next one or to a placeholder
 * such as "unknown" or "?", so one failed read doesn't stop the rest.
 */
#include "kit/diagnostics/SystemInfo.h"

#include "base/Text.h"
#include "kit/diagnostics/MainBundle.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace orvane::SystemInfo {
namespace {

std::optional<std::string> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    // Reads to the end instead of asking for a size, since files under /proc commonly report a
    // size of zero. An empty file yields an empty string, not nullopt.
    text << in.rdbuf();
    return text.str();
}

std::string firstLine(std::string_view text)
{
    auto end = text.find('\n');
    return std::string(base::trimmed(text.substr(0, end)));
}

// The value of the first "key : value" line whose key is `key`.
std::optional<std::string> cpuinfoValue(std::string_view text, std::string_view key)
{
    size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        auto line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // Splits at the first colon, so later colons stay in the value. The trimmed key must match
        // whole: "cpu" does not match "cpu MHz".
        auto colon = line.find(':');
        if (colon != std::string_view::npos && base::trimmed(line.substr(0, colon)) == key)
            return std::string(base::trimmed(line.substr(colon + 1)));
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return std::nullopt;
}

std::string unquoted(std::string_view value)
{
    // The size check keeps a lone quote character from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string machineModel()
{
    auto product = readFile("/sys/class/dmi/id/product_name");
    std::string name = product ? firstLine(*product) : std::string();
    if (name.empty()) {
        // Boards without DMI (ARM) name themselves in the device tree.
        auto tree = readFile("/proc/device-tree/model");
        // Device tree strings end in a NUL byte; going through c_str() stops there and keeps it
        // out of the name.
        if (tree)
            name = std::string(base::trimmed(std::string_view(tree->c_str())));
    }
    if (name.empty())
        return "unknown";
    auto vendor = readFile("/sys/class/dmi/id/sys_vendor");
    std::string maker = vendor ? firstLine(*vendor) : std::string();
    // A maker already leading the name is not repeated: "Acme" with "Acme Book" stays "Acme Book",
    // and "Acme" with "Book" becomes the same.
    return maker.empty() || name.starts_with(maker) ? name : maker + " " + name;
}

std::optional<uint64_t> freeDiskBytes()
{
    const char* home = std::getenv("HOME");
    struct statvfs info {};
    if (statvfs(home && home[0] ? home : "/", &info) != 0)
        return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize; the cast makes
    // the product 64-bit.
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

} // namespace

std::string cpuBrand(std::string_view cpuinfo)
{
    // Tried in order of preference; a missing or empty value passes on to the next key.
    for (std::string_view key : {"model name", "Model", "Hardware", "cpu model", "cpu"}) {
        auto value = cpuinfoValue(cpuinfo, key);
        if (value && !value->empty())
            return *value;
    }
    return "unknown";
}

std::string osName(std::string_view osRelease, std::string_view kernel)
{
    std::string name;
    size_t at = 0;
    while (at < osRelease.size()) {
        auto end = osRelease.find('\n', at);
        auto line = osRelease.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // The loop goes on after a match, so the last such line wins; 12 is the length of the
        // prefix.
        if (line.starts_with("PRETTY_NAME="))
            name = unquoted(line.substr(12));
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    if (name.empty())
        name = "Linux";
    if (!kernel.empty())
        name += ", kernel " + std::string(kernel);
    return name;
}

// The shift rounds down: 16,700,000,000 bytes give "15".
std::string gibibytes(uint64_t bytes) { return std::to_string(bytes >> 30); }

std::string gigabytes(std::optional<uint64_t> bytes)
{
    return bytes ? std::to_string(*bytes / 1'000'000'000ULL) : std::string("?");
}

std::string appVersion(const base::AppInfo& info)
{
    return (info.version.empty() ? std::string("?") : info.version) + " ("
        + (info.build.empty() ? std::string("?") : info.build) + ")";
}

std::string appPath(std::string_view executable)
{
    const char* home = std::getenv("HOME");
    if (home && home[0] && executable.starts_with(std::string(home) + "/.local/"))
        return "~/.local";
    // "/usr/local" has to come before "/usr", or /usr/local/bin/app would be reported as "/usr".
    // The slash test keeps /optical/app from passing as "/opt".
    for (std::string_view prefix : {"/usr/local", "/usr", "/opt"}) {
        if (executable.starts_with(prefix) && executable.size() > prefix.size() && executable[prefix.size()] == '/')
            return std::string(prefix);
    }
    return "other";
}

std::string chip()
{
    static const std::string brand = [] {
        auto cpuinfo = readFile("/proc/cpuinfo");
        return cpuinfo ? cpuBrand(*cpuinfo) : std::string("unknown");
    }();
    return brand;
}

std::string ramGB()
{
    static const std::string ram = [] {
        // sysconf gives -1 on failure, which ends up as "0" below.
        long pages = sysconf(_SC_PHYS_PAGES);
        long pageSize = sysconf(_SC_PAGE_SIZE);
        return gibibytes(pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0);
    }();
    return ram;
}

std::map<std::string, std::string> collect()
{
    struct utsname system {};
    std::string kernel = uname(&system) == 0 ? std::string(system.release) : std::string();
    auto release = readFile("/etc/os-release");
    if (!release)
        release = readFile("/usr/lib/os-release");
    // Counts configured processors, including any that are offline.
    long cores = sysconf(_SC_NPROCESSORS_CONF);
    return {
        {"model", machineModel()},
        {"chip", chip()},
        {"ram_gb", ramGB()},
        {"cpu_cores", std::to_string(cores > 0 ? cores : 1)},
        {"macos", osName(release.value_or(""), kernel)},
        {"app_version", appVersion(mainAppInfo())},
        {"app_path", appPath(mainExecutablePath())},
        {"free_disk_gb", gigabytes(freeDiskBytes())},
    };
}

} // namespace orvane::SystemInfo
