#include "platform/login/LoginItem.h"

#include "base/AtomicFile.h"
#include "base/FileRead.h"
#include "base/XdgPaths.h"
#include "platform/process/CurrentExecutable.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace platform {
namespace {

// An entry we write is a few lines and two paths; one the desktop's settings rewrote with every
// translation of its name is still far below this. Anything larger is no entry of ours.
constexpr std::uintmax_t kMaxEntryBytes = 1 << 20;

LoginItem*& installedLoginItem()
{
    static LoginItem* item = nullptr;
    return item;
}

// A key's value in the entry's main group, or "" when absent.
std::string keyValue(const std::string& text, std::string_view key)
{
    std::istringstream lines(text);
    std::string line;
    bool inMain = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '[') {
            inMain = line.rfind("[Desktop Entry]", 0) == 0;
            continue;
        }
        if (!inMain || line.rfind(key, 0) != 0)
            continue;
        std::string_view rest = std::string_view(line).substr(key.size());
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        if (rest.empty() || rest.front() != '=')
            continue;
        rest.remove_prefix(1);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        return std::string(rest);
    }
    return {};
}

bool underTest()
{
    const char* flag = std::getenv("LEXORA_UNDER_TEST");
    return flag && std::string_view(flag) == "1";
}

} // namespace

LoginItem& loginItem()
{
    if (LoginItem* item = installedLoginItem())
        return *item;
    // Tests never put an entry into the desktop's real autostart list.
    static XdgAutostart autostart(underTest()
            ? std::filesystem::temp_directory_path() / ("lexora-test-autostart-" + std::to_string(::getpid()))
            : XdgAutostart::standardFolder(),
        "lexora.desktop", "Lexora", currentExecutable());
    return autostart;
}

void installLoginItem(LoginItem* item) { installedLoginItem() = item; }

XdgAutostart::XdgAutostart(std::filesystem::path folder, std::string fileName, std::string name,
    std::filesystem::path executable, std::string icon)
    : folder_(std::move(folder))
    , fileName_(std::move(fileName))
    , name_(std::move(name))
    , executable_(std::move(executable))
    , icon_(std::move(icon))
{
}

std::filesystem::path XdgAutostart::standardFolder()
{
    return base::xdgConfigHome() / "autostart";
}

std::string XdgAutostart::quotedExecArgument(const std::string& argument)
{
    // Inside double quotes `"`, `` ` ``, `$` and `\` take a backslash; the value itself is then
    // a desktop-entry string, whose own escape doubles every backslash; `%` is a field code
    // everywhere and is written `%%`.
    std::string quoted = "\"";
    for (char c : argument) {
        switch (c) {
        case '"':
        case '`':
        case '$':
            quoted += "\\\\";
            quoted += c;
            break;
        case '\\':
            quoted += "\\\\\\\\";
            break;
        case '%':
            quoted += "%%";
            break;
        case '\n':
            quoted += "\\n";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string XdgAutostart::entryText() const
{
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + name_ + "\n";
    text += "Exec=" + quotedExecArgument(executable_.string()) + "\n";
    text += "Icon=" + iconValue() + "\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

std::string XdgAutostart::iconValue() const
{
    const std::filesystem::path installed = executable_.parent_path().parent_path() / "share" / "icons"
        / "hicolor" / "scalable" / "apps" / (icon_ + ".svg");
    std::error_code error;
    if (executable_.has_parent_path() && std::filesystem::is_regular_file(installed, error))
        return installed.lexically_normal().string();
    return icon_;
}

LoginItemStatus XdgAutostart::status() const
{
    // A pipe or folder in the entry's place is no entry the desktop could start from.
    const base::FileRead entry = base::readRegularFile(file(), kMaxEntryBytes);
    if (!entry.isRead())
        return LoginItemStatus::notRegistered;
    const std::string& text = entry.text;
    // The user may have switched the entry off in the desktop's own settings.
    if (keyValue(text, "Hidden") == "true" || keyValue(text, "X-GNOME-Autostart-enabled") == "false")
        return LoginItemStatus::notRegistered;
    return LoginItemStatus::enabled;
}

void XdgAutostart::registerItem()
{
    if (executable_.empty())
        throw LoginItemError("the program's own executable is unknown");
    try {
        base::writeFileAtomically(file(), entryText());
    } catch (const base::FileWriteError& error) {
        throw LoginItemError(error.what());
    }
}

void XdgAutostart::unregisterItem()
{
    std::error_code ec;
    std::filesystem::remove(file(), ec);
    if (ec)
        throw LoginItemError("cannot remove " + file().string() + ": " + ec.message());
}

} // namespace platform
