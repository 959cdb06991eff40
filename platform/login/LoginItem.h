#pragma once

#include "base/Error.h"

#include <filesystem>
#include <string>

namespace platform {

// The state of the program's start at login, in the order the login-item services number it.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

class LoginItemError : public base::Error {
public:
    using Error::Error;
};

// The program's entry in the desktop's start-at-login list.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual LoginItemStatus status() const = 0;
    // Both throw LoginItemError.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};

// The process's login item: an XDG autostart entry for this executable, or what a test
// installed (nullptr restores).
LoginItem& loginItem();
void installLoginItem(LoginItem* item);

// An XDG autostart entry: `<folder>/<fileName>` starting `executable`, shown with the icon
// `icon`. Written atomically, deleted when switched off. XDG autostart needs nobody's approval.
class XdgAutostart final : public LoginItem {
public:
    XdgAutostart(std::filesystem::path folder, std::string fileName, std::string name,
        std::filesystem::path executable, std::string icon = "lexora");

    LoginItemStatus status() const override;
    void registerItem() override;
    void unregisterItem() override;

    std::filesystem::path file() const { return folder_ / fileName_; }
    std::string entryText() const;
    // The copy of the icon installed with the executable (`<prefix>/bin/…` beside
    // `<prefix>/share/icons/hicolor/scalable/apps/<icon>.svg`, as an installation or an unpacked
    // release archive lays them out), else the icon's name for the desktop's icon theme.
    std::string iconValue() const;

    // $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset).
    static std::filesystem::path standardFolder();
    // A path as one argument of a desktop entry's Exec key.
    static std::string quotedExecArgument(const std::string& argument);

private:
    std::filesystem::path folder_;
    std::string fileName_;
    std::string name_;
    std::filesystem::path executable_;
    std::string icon_;
};

} // namespace platform
