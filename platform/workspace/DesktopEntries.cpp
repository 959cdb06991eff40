/*
 * Finds the applications folders under the XDG data folders and reads single desktop entries
 * through GIO. atPath loads the entry first, then derives its id by looking for the file below
 * each of those folders in order. The folder list is not kept: each call reads the environment and
 * checks the folders anew.
 */
#include "platform/workspace/DesktopEntries.h"

#include <gio/gdesktopappinfo.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace platform::DesktopEntries {

namespace {

constexpr std::string_view kSuffix = ".desktop";

std::vector<std::filesystem::path> dataFolders()
{
    std::vector<std::filesystem::path> out;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home)
        out.emplace_back(home);
    else if (const char* user = std::getenv("HOME"); user && *user)
        out.push_back(std::filesystem::path(user) / ".local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    // An empty variable counts as unset. Empty items are skipped below, so "/a::/b" gives /a and
    // /b.
    std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        auto colon = list.find(':');
        auto item = list.substr(0, colon);
        if (!item.empty())
            out.emplace_back(item);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return out;
}

// The path below `folder`, when it lies there.
std::optional<std::string> below(const std::filesystem::path& folder, const std::filesystem::path& path)
{
    auto relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    // /opt/a.desktop against /usr/share/applications gives ../../../opt/a.desktop, so it lies
    // outside; an empty result means the two have no relative form.
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    return relative.string();
}

} // namespace

std::vector<std::filesystem::path> applicationFolders()
{
    std::vector<std::filesystem::path> out;
    for (const auto& data : dataFolders()) {
        auto folder = data / "applications";
        std::error_code ec;
        // With the error code an unreadable folder is skipped instead of throwing; a folder listed
        // twice keeps its first place.
        if (std::filesystem::is_directory(folder, ec)
            && std::find(out.begin(), out.end(), folder) == out.end())
            out.push_back(folder);
    }
    return out;
}

std::optional<DesktopApp> atPath(const std::filesystem::path& path)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
    if (!info)
        return std::nullopt;
    const char* name = g_app_info_get_name(G_APP_INFO(info));
    // The name belongs to info, so it is copied before the reference is dropped.
    DesktopApp app{{}, name ? name : ""};
    g_object_unref(info);

    std::string id = path.filename().string();
    for (const auto& folder : applicationFolders())
        if (auto relative = below(folder, path)) {
            // /usr/share/applications/kde/viewer.desktop becomes kde/viewer.desktop, then
            // kde-viewer.desktop, and ends as kde-viewer.
            id = *relative;
            std::replace(id.begin(), id.end(), '/', '-');
            break;
        }
    // Only the suffix goes: a name that merely contains ".desktop" keeps it.
    if (id.ends_with(kSuffix))
        id.resize(id.size() - kSuffix.size());
    if (id.empty())
        return std::nullopt;
    app.id = std::move(id);
    return app;
}

} // namespace platform::DesktopEntries
