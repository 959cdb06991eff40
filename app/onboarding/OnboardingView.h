#pragma once

#include "app/onboarding/SwitcherToggle.h"
#include "app/settings/HotkeyTools.h"
#include "base/Observable.h"
#include "kit/settings_ui/OnboardingStep.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace orvane {
class OnboardingFlow;
class OnboardingShell;
class SettingRow;
} // namespace orvane
namespace platform {
class Workspace;
}

namespace lexora {

class AppModel;

// The first-run window's content: five steps (welcome, permissions, the API key, hotkeys, done)
// in the kit's onboarding shell over the window manager's flow.
class OnboardingView : public QWidget {
public:
    static constexpr const char* kSampleText = "Привет! Выдели меня и открой панель.";
    static constexpr const char* kKeySaved = "Сохранён в хранилище паролей";
    static constexpr const char* kKeyHint = "Хранится в хранилище паролей системы, не в файлах";

    OnboardingView(AppModel& app, orvane::OnboardingFlow& flow, std::function<void()> onFinish,
        SwitcherToggle switcher, const HotkeyTools& hotkeys, platform::Workspace& workspace,
        QWidget* parent = nullptr);
    ~OnboardingView() override;

    static const std::vector<orvane::OnboardingStep>& steps();

    orvane::OnboardingShell* shell() const { return shell_; }
    // Saves a typed key that differs from the stored one; a blank field changes nothing.
    void saveKey();
    // Saves the key, marks the first run finished, and hands over to the window manager.
    void finish();
    bool keySaved() const { return keySaved_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* page(int index);
    QWidget* welcome();
    QWidget* permissions();
    QWidget* key();
    QWidget* hotkeys();
    QWidget* done();
    QString keySubtitle() const;

    AppModel& app_;
    orvane::OnboardingFlow& flow_;
    std::function<void()> onFinish_;
    SwitcherToggle switcher_;
    HotkeyTools hotkeys_;
    platform::Workspace& workspace_;
    orvane::OnboardingShell* shell_;
    int shownIndex_;
    bool firstDisplayDone_ = false;
    std::string key_;
    bool keySaved_ = false;
    bool keyFailed_ = false;
    // The store could not be read at the start: the field's blank is not the stored key.
    bool keyUnread_ = false;
    // The key step's row while that page is shown.
    QPointer<orvane::SettingRow> keyRow_;
    std::string testText_;
    base::Subscription flowChanges_;
    std::vector<base::Subscription> pageSubscriptions_;
};

} // namespace lexora
