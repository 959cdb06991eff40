/*
 * Opens addresses and files through GIO and turns each failure into an OpenResult with a reason
 * for the log. open and openWith pass GIO's error to failure; reveal first asks the file manager
 * over the session bus, then falls back to open on the parent folder. The browser and scheme
 * queries only read registrations and launch nothing. workspace() picks the object callers get: an
 * installed one first, then a recording one under tests, else the GIO one.
 */
#include "platform/workspace/GioWorkspace.h"

#include "platform/workspace/sim/RecordingWorkspace.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

namespace {

// Lets GOwned release its reference on every return path; unique_ptr does not call it for null,
// which g_object_unref would not accept.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T> using GOwned = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};

// A call asks the file manager to show a file; past this it is taken as not answering.
constexpr int kShowItemsTimeoutMs = 1000;

std::string withoutDesktopSuffix(std::string id)
{
    constexpr std::string_view kSuffix = ".desktop";
    if (id.ends_with(kSuffix))
        id.resize(id.size() - kSuffix.size());
    return id;
}

// g_filename_to_uri refuses a relative path, which gives nullopt here.
std::optional<std::string> fileURI(const std::filesystem::path& path)
{
    GError* raw = nullptr;
    std::unique_ptr<gchar, GFree> uri(g_filename_to_uri(path.c_str(), nullptr, &raw));
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (!uri)
        return std::nullopt;
    return std::string(uri.get());
}

// Why a GIO or D-Bus call failed, in the log's language: GIO's own messages follow the process's
// locale, which is often English whatever the interface speaks.
std::string reasonOf(const GError* error)
{
    if (!error)
        return "причина не названа";
    // Error codes are numbered per domain, so the domain is checked before the code.
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_NOT_SUPPORTED:
            return "ни одна программа не открывает такие файлы или адреса";
        case G_IO_ERROR_NOT_FOUND:
            return "файл или папка не найдены";
        case G_IO_ERROR_PERMISSION_DENIED:
            return "нет доступа";
        case G_IO_ERROR_TIMED_OUT:
            return "нет ответа";
        case G_IO_ERROR_INVALID_ARGUMENT:
        case G_IO_ERROR_INVALID_FILENAME:
            return "адрес не подходит";
        default:
            break;
        }
    }
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            return "файловый менеджер не предлагает показать файл";
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
            return "файловый менеджер не ответил";
        default:
            return "файловый менеджер отказал (ошибка D-Bus " + std::to_string(error->code) + ")";
        }
    }
    if (error->domain == G_SPAWN_ERROR)
        return "не удалось запустить программу";
    return "не удалось (ошибка GIO " + std::to_string(error->code) + ")";
}

// What a failed GIO call tells: GIO says "not supported" when no application handles the type.
OpenResult failure(const GError* error)
{
    const bool noApplication
        = error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_SUPPORTED;
    return {noApplication ? OpenResult::Outcome::noApplication : OpenResult::Outcome::failed, reasonOf(error)};
}

// Empty when the file manager showed the item; else why not.
std::optional<std::string> showItem(const std::string& uri)
{
    GError* raw = nullptr;
    GOwned<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (!bus)
        return "нет сеансовой шины D-Bus";
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.c_str());
    // GLib wants the error pointer null on entry; any earlier error already belongs to `error`.
    raw = nullptr;
    // This call waits for at most kShowItemsTimeoutMs. g_variant_new takes over the builder's
    // contents and the call takes the floating parameters, so neither is freed here; the empty
    // second argument is the startup id.
    GVariant* reply = g_dbus_connection_call_sync(bus.get(), "org.freedesktop.FileManager1",
        "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
        g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr,
        &raw);
    error.reset(raw);
    if (!reply)
        return reasonOf(error.get());
    g_variant_unref(reply);
    return std::nullopt;
}

// Only the exact value "1" counts; "true" or an empty value does not.
bool underTest()
{
    const char* flag = std::getenv("LEXORA_UNDER_TEST");
    return flag && std::string_view(flag) == "1";
}

// Returns a reference to the pointer, so installWorkspace writes the same slot workspace() reads;
// null means nothing is installed.
Workspace*& installedWorkspace()
{
    static Workspace* workspace = nullptr;
    return workspace;
}

} // namespace

OpenResult GioWorkspace::open(const std::string& url)
{
    GError* raw = nullptr;
    bool launched = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw);
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (launched)
        return {};
    return failure(error.get());
}

OpenResult GioWorkspace::openWith(const std::string& url, const std::string& appID)
{
    // An id with or without the suffix works: "firefox" and "firefox.desktop" both look up
    // "firefox.desktop".
    const std::string entry = withoutDesktopSuffix(appID) + ".desktop";
    GOwned<GDesktopAppInfo> app(g_desktop_app_info_new(entry.c_str()));
    if (!app)
        return {OpenResult::Outcome::noApplication, "нет файла приложения " + entry};
    // A one-item list on the stack, with no next or previous node; GIO only reads it, so the text
    // stays unchanged and nothing is freed.
    GList uris{const_cast<gchar*>(url.c_str()), nullptr, nullptr};
    GError* raw = nullptr;
    bool launched = g_app_info_launch_uris(G_APP_INFO(app.get()), &uris, nullptr, &raw);
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (launched)
        return {};
    return failure(error.get());
}

OpenResult GioWorkspace::reveal(const std::string& path)
{
    // A relative path is taken from the current directory, as a file URI needs an absolute one.
    std::filesystem::path file = std::filesystem::absolute(path);
    auto uri = fileURI(file);
    if (!uri)
        return {OpenResult::Outcome::failed, "не путь к файлу: " + file.string()};
    auto notShown = showItem(*uri);
    if (!notShown)
        return {};
    // No file manager answers the call: its folder, at least.
    auto folder = fileURI(file.parent_path());
    if (!folder)
        return {OpenResult::Outcome::failed, "не путь к файлу: " + file.parent_path().string()};
    OpenResult opened = open(*folder);
    // Keeps both causes for the log; when the folder does open, the file manager's refusal is
    // dropped and the result counts as opened.
    if (!opened)
        opened.reason = *notShown + "; папка: " + opened.reason;
    return opened;
}

std::vector<DesktopApp> GioWorkspace::otherBrowsers()
{
    constexpr const char* kType = "x-scheme-handler/https";
    // Null when no default is set; then no browser is left out as the default.
    GOwned<GAppInfo> fallback(g_app_info_get_default_for_type(kType, FALSE));
    GList* all = g_app_info_get_all_for_type(kType);
    std::vector<DesktopApp> others;
    for (GList* item = all; item; item = item->next) {
        auto* app = static_cast<GAppInfo*>(item->data);
        const char* id = g_app_info_get_id(app);
        // Entries marked NoDisplay or Hidden are handlers no menu offers.
        if (!id || !g_app_info_should_show(app) || (fallback && g_app_info_equal(app, fallback.get())))
            continue;
        const char* name = g_app_info_get_display_name(app);
        // id and name belong to app, so they are copied before the list is freed; an entry without
        // an id was skipped, since openWith needs one.
        others.push_back({withoutDesktopSuffix(id), name ? name : ""});
    }
    g_list_free_full(all, g_object_unref);
    return others;
}

bool GioWorkspace::handlesScheme(const std::string& scheme)
{
    GOwned<GAppInfo> app(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
    return app != nullptr;
}

Workspace& workspace()
{
    // Looked up on each call, so a replacement takes effect for the next caller, while references
    // handed out earlier still point at the old object.
    if (Workspace* workspace = installedWorkspace())
        return *workspace;
    // Tests never start the user's applications.
    if (underTest()) {
        static sim::RecordingWorkspace recording;
        return recording;
    }
    static GioWorkspace gio;
    return gio;
}

// Ownership stays with the caller: the object must stay alive until it is replaced or nullptr is
// installed.
void installWorkspace(Workspace* workspace) { installedWorkspace() = workspace; }

} // namespace platform
