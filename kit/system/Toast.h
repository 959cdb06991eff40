#pragma once

#include "base/MainLoop.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QPropertyAnimation;

namespace orvane {

class FloatingPanel;

// Whether screen capture may read a window. X11 has no such control: the value is kept on the
// panel and has no effect there.
enum class WindowSharingType { none, readOnly };

// A short passive message near the bottom of the screen under the mouse, over every application;
// it fades away by itself. At most one is on screen: a new one replaces the old one at once.
class Toast {
public:
    static constexpr int kLevel = 25;
    static constexpr double kBottomOffset = 60;
    static constexpr auto kFadeIn = std::chrono::milliseconds(150);
    static constexpr auto kFadeOut = std::chrono::milliseconds(300);
    static constexpr auto kBaseTime = std::chrono::milliseconds(2200);
    static constexpr auto kTimePerCharacter = std::chrono::milliseconds(35);
    static constexpr auto kMaxTime = std::chrono::milliseconds(7000);

    enum class Phase { shown, fadingOut, gone };

    // Main thread; returns at once. The texts are shown as given.
    static void show(const std::string& title, const std::optional<std::string>& detail,
        const std::string& symbol, WindowSharingType sharingType = WindowSharingType::readOnly);

    // How long a toast stays before it fades: 2.2 s + 35 ms per character of the detail, at most 7 s.
    static std::chrono::milliseconds displayTime(const std::optional<std::string>& detail);
    // What assistive technology is told: the title, then ". " and the detail when one is given.
    static std::string announcement(const std::string& title, const std::optional<std::string>& detail);
    static bool isWarningSymbol(std::string_view symbol);

    // The toast on screen, if any.
    static Toast* current();

    ~Toast();
    Toast(const Toast&) = delete;
    Toast& operator=(const Toast&) = delete;

    FloatingPanel& panel() const { return *panel_; }
    Phase phase() const { return phase_; }
    const std::string& announcementText() const { return announcement_; }

private:
    Toast() = default;
    void startFadeOut();
    void finish();

    std::unique_ptr<FloatingPanel> panel_;
    std::unique_ptr<base::Timer> timer_;
    QPropertyAnimation* animation_ = nullptr;
    std::string announcement_;
    Phase phase_ = Phase::shown;
};

} // namespace orvane
