#pragma once

#include "app/runtime/WindowOpener.h"
#include "app/settings/HotkeyTools.h"
#include "kit/settings_ui/OnboardingFlow.h"
#include "kit/settings_ui/SettingsNavigation.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace orvane {
class SettingsWindow;
class Updates;
} // namespace orvane

namespace lexora {

class AppModel;
class InputSources;
class SettingsStore;
class SettingsView;
class SwitcherModule;

// Owns the settings window (made once, kept for the whole run with its navigation and frame)
// and the onboarding window (made while needed, its step kept in the settings so that an
// interrupted onboarding resumes). Escape and Ctrl+W close either; closing either ends a hotkey
// recording. Main thread.
class WindowManager final : public QObject, public WindowOpener {
public:
    struct Views {
        // The settings window's content over the window's navigation.
        std::function<QWidget*(orvane::SettingsNavigation<SettingsSection>& navigation)> settings;
        // The onboarding's steps, and its content over the flow; `finish` closes the window.
        std::vector<orvane::OnboardingStep> onboardingSteps;
        std::function<QWidget*(orvane::OnboardingFlow& flow, std::function<void()> finish)> onboarding;
        // A window closed: a hotkey recording in progress ends.
        std::function<void()> windowClosed;
    };

    static constexpr const char* kSettingsTitle = "Настройки Lexora";
    static constexpr const char* kOnboardingTitle = "Добро пожаловать в Lexora";
    static constexpr QSize kSettingsSize{900, 620};
    // The settings view asks 540 of height, more than the window's 480; the view has no minimum of
    // its own, so that on a screen smaller than both it follows the window the screen leaves.
    static constexpr QSize kSettingsMinSize{760, 540};
    static constexpr QSize kOnboardingSize{780, 560};

    WindowManager(SettingsStore& settings, Views views);
    // The program's windows: the settings pages and the onboarding over the application's
    // objects; closing either ends a hotkey recording.
    static std::unique_ptr<WindowManager> makeStandard(AppModel& model, HotkeyTools hotkeys,
        SwitcherModule& switcher, InputSources* sources, orvane::Updates& updates);
    ~WindowManager() override;

    void showSettings(std::optional<SettingsSection> section) override;
    void showOnboarding(bool restart) override;

    orvane::SettingsNavigation<SettingsSection>& settingsNavigation() { return navigation_; }
    QWidget* settingsWindow() const;
    QWidget* onboardingWindow() const { return onboarding_; }
    orvane::OnboardingFlow* onboardingFlow() const { return flow_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onboardingClosed();

    SettingsStore& settingsStore_;
    Views views_;
    orvane::SettingsNavigation<SettingsSection> navigation_{SettingsSection::general};
    std::unique_ptr<orvane::SettingsWindow> settings_;
    QPointer<SettingsView> settingsView_;
    QPointer<QWidget> onboarding_;
    std::unique_ptr<orvane::OnboardingFlow> flow_;
};

} // namespace lexora
