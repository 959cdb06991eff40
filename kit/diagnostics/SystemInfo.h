#pragma once

#include "base/AppInfo.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::SystemInfo {

// Facts about the machine and the installed program that every report carries: "model", "chip",
// "ram_gb", "cpu_cores", "macos" (the operating system's name and kernel), "app_version",
// "app_path", "free_disk_gb". Read afresh at each call except chip and ram.
std::map<std::string, std::string> collect();

// The processor's brand name, or "unknown"; computed once.
std::string chip();
// Physical memory in whole GiB; computed once.
std::string ramGB();

// The pieces, from the texts of their sources.
std::string cpuBrand(std::string_view cpuinfo);                 // /proc/cpuinfo
std::string osName(std::string_view osRelease, std::string_view kernel); // /etc/os-release, uname
std::string gibibytes(uint64_t bytes);
std::string gigabytes(std::optional<uint64_t> bytes);
std::string appVersion(const base::AppInfo& info);
// The installed prefix the executable lives under ("/usr", "/usr/local", "/opt", "~/.local"),
// or "other".
std::string appPath(std::string_view executable);

} // namespace orvane::SystemInfo

namespace orvane::FileInventory {

// "всего <MB> МБ, файлов <n>" and up to `limit` lines "<relative path> <KB> КБ"; hidden files and
// folders are left out; "нет папки" when the folder does not exist.
std::string list(const std::filesystem::path& folder, int64_t limit);

} // namespace orvane::FileInventory
