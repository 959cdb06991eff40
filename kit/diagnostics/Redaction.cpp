#include "base/Regex.h"
#include "base/Text.h"
#include "base/TextScan.h"
#include "kit/diagnostics/Log.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace orvane::Log {
namespace {

// Home folders by their Linux and their classic place: "/home/<name>", "/root", and
// "/Users/<name>" except the shared folder. A name is what user names are made of (letters,
// digits, "_", ".", "-", "@", "$", "+", "~"), never ending in "."; the quote, colon or full stop
// after it stays.
constexpr std::string_view kUserPathPattern
    = R"((?:/Users/(?!Shared(?![\w.@$+~-]*[\w@$+~-]))|/home/)[\w.@$+~-]*[\w@$+~-]|/root(?![\w.@$+~-]*[\w@$+~-]))";

const base::Regex& userPathRegex()
{
    static const base::Regex regex(kUserPathPattern);
    return regex;
}

std::string normalizedFolder(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string passwordDatabaseHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

// A path component ends at anything but a letter, a digit or a mark: "/", whitespace,
// punctuation, or the end of the text.
bool isBoundary(char32_t c) { return c == '_' || !base::isWordScalar(c); }

bool startsComponent(std::string_view text, size_t at)
{
    if (at == 0)
        return true;
    size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return isBoundary(base::decodeUtf8(text, start));
}

bool endsComponent(std::string_view text, size_t at)
{
    return at >= text.size() || isBoundary(base::decodeUtf8(text, at));
}

// Replaces whole occurrences of `folder` (not part of a longer name on either side) by "~".
std::string replacingFolder(std::string_view text, std::string_view folder)
{
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    size_t at = 0;
    while ((at = text.find(folder, at)) != std::string_view::npos) {
        if (startsComponent(text, at) && endsComponent(text, at + folder.size())) {
            result.append(text.substr(from, at - from));
            result.push_back('~');
            from = at + folder.size();
        }
        at += folder.size();
    }
    result.append(text.substr(from));
    return result;
}

} // namespace

const std::vector<std::string>& homeFolders()
{
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> found;
        const char* home = std::getenv("HOME");
        for (std::string candidate : {std::string(home ? home : ""), passwordDatabaseHome()}) {
            candidate = normalizedFolder(candidate);
            // A home of "/" (system users) would turn every path into "~".
            if (candidate.size() < 2 || candidate.front() != '/')
                continue;
            if (std::find(found.begin(), found.end(), candidate) == found.end())
                found.push_back(candidate);
        }
        std::stable_sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
            return base::graphemeCount(a) > base::graphemeCount(b);
        });
        return found;
    }();
    return folders;
}

std::string redactingUserPaths(std::string_view text) { return redactingUserPaths(text, homeFolders()); }

std::string redactingUserPaths(std::string_view text, const std::vector<std::string>& homes)
{
    bool candidate = text.find("/Users/") != std::string_view::npos || text.find("/home/") != std::string_view::npos
        || text.find("/root") != std::string_view::npos
        || std::any_of(homes.begin(), homes.end(),
                       [&](const std::string& home) { return text.find(home) != std::string_view::npos; });
    if (!candidate)
        return std::string(text);
    std::string result(text);
    for (const auto& home : homes)
        result = replacingFolder(result, home);
    return userPathRegex().replaceAll(result, "~");
}

} // namespace orvane::Log
