#pragma once

#include "app/settings/ModelCheck.h"
#include "base/Observable.h"
#include "kit/settings_ui/SettingsPage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QProgressBar;

namespace orvane {
class PillButton;
class SettingRow;
} // namespace orvane
namespace platform {
class Workspace;
}

namespace lexora {

class LLMProvider;
class PageSlot;
class SettingsStore;

// The AI section: the cloud service's key with its check and save, the default model, the
// notice about replaced models, and the on-device model with its own check.
class AIPage : public orvane::SettingsPage {
public:
    static constexpr const char* kAppleHint
        = "Бесплатно, без интернета и ключа. Для коротких текстов — длинные (больше 2–3 страниц) не потянет";

    AIPage(SettingsStore& settings, std::shared_ptr<const LLMProvider> provider,
        platform::Workspace& workspace, QWidget* parent = nullptr);

    // Stores a changed key (a blank field keeps the stored one) and checks the chosen cloud model.
    void test();
    // Stores the key; a blank field removes it, once the stored key could be read.
    void saveKey();
    void testApple();

    const std::optional<std::string>& status() const { return status_; }
    const std::optional<std::string>& appleStatus() const { return appleStatus_; }
    bool isTesting() const { return cloud_.isRunning(); }
    bool isTestingApple() const { return apple_.isRunning(); }

private:
    QWidget* noticeCard();
    QWidget* modelCard();
    void refresh();
    // Shows the stored key, or that it could not be read.
    void readKey();

    SettingsStore& settings_;
    ModelCheck cloud_;
    ModelCheck apple_;
    std::optional<std::string> status_;
    std::optional<std::string> appleStatus_;
    QLineEdit* key_;
    // The store could not be read: the field's blank is not the stored key.
    bool keyUnread_ = false;
    orvane::SettingRow* checkRow_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    orvane::PillButton* testButton_ = nullptr;
    orvane::SettingRow* appleRow_ = nullptr;
    QProgressBar* appleSpinner_ = nullptr;
    orvane::PillButton* appleButton_ = nullptr;
    PageSlot* notice_;
    PageSlot* model_;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
