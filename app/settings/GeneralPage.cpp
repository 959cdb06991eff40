/*
 * Builds the General settings page: a login card, then a data card with buttons for the data
 * folder, the log and the first-run steps, plus a consent row where error reporting is configured.
 * The constructor does the building, and later work runs from the signals it connects. Login state
 * goes from the switch to the login item and back, with launchAtLogin_ holding the last answer.
 * Consent goes through the settings store, whose subscription moves the row. The button actions
 * hold the workspace and the window opener by reference, so both must outlive the page.
 */
#include "app/settings/GeneralPage.h"

#include "app/runtime/WindowOpener.h"
#include "app/settings/OpenFailureToast.h"
#include "app/stores/SettingsStore.h"
#include "base/XdgPaths.h"
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/Log.h"
#include "kit/diagnostics/ReportsConsent.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsSwitch.h"
#include "kit/settings_ui/ToggleRow.h"
#include "kit/system/LaunchAtLogin.h"
#include "platform/workspace/Workspace.h"

#include <QSignalBlocker>
#include <QUrl>

namespace lexora {

namespace {

// The button is also the context of its connection, so the action and whatever it captured go when
// the button is destroyed.
orvane::PillButton* button(const char* title, const char* name, std::function<void()> action)
{
    auto* made = new orvane::PillButton(QString::fromUtf8(title));
    made->setObjectName(name);
    QObject::connect(made, &QAbstractButton::clicked, made, [action = std::move(action)] { action(); });
    return made;
}

} // namespace

GeneralPage::GeneralPage(
    SettingsStore& settings, WindowOpener& windows, platform::Workspace& workspace, QWidget* parent)
    : orvane::SettingsPage(parent)
    , settings_(settings)
    , launchAtLogin_(orvane::LaunchAtLogin::isEnabled())
{
    launchSwitch_ = new orvane::SettingsSwitch(orvane::SettingsSwitch::Size::small);
    launchSwitch_->setObjectName("generalLaunchAtLogin");
    launchSwitch_->setAccessibleName(QString::fromUtf8(kLaunchTitle));
    // Set before `toggled` is connected, so showing the state just read does not write it back
    // through setLaunchAtLogin.
    launchSwitch_->setChecked(launchAtLogin_);
    QObject::connect(
        launchSwitch_, &QAbstractButton::toggled, launchSwitch_, [this](bool on) { setLaunchAtLogin(on); });
    // The login item is asked for approval each time the row is made; XDG autostart never waits.
    std::optional<QString> warning;
    if (orvane::LaunchAtLogin::needsApproval())
        warning = QString::fromUtf8(kApprovalWarning);
    launchRow_
        = new orvane::SettingRow(QString::fromUtf8(kLaunchTitle), std::nullopt, warning, launchSwitch_);
    auto* loginCard = new orvane::SettingsCard;
    loginCard->addRow(launchRow_);
    addWidget(loginCard);

    auto* data = new orvane::SettingsCard(QStringLiteral("Данные"));
    data->setObjectName("generalData");
    data->addRow(new orvane::SettingRow(QStringLiteral("Папка с данными"),
        QStringLiteral("Действия, сниппеты и настройки"), std::nullopt,
        button(kShowFolder, "generalShowFolder", [&workspace] {
            // Not created or tested first: a folder that is not there yet shows nothing.
            auto folder = base::xdgDataHome() / "Lexora";
            // The workspace is handed a file URL, while the failure toast gets the plain path.
            showOpenFailure(workspace.open(QUrl::fromLocalFile(QString::fromStdString(folder.string()))
                                               .toString()
                                               .toStdString()),
                OpenedItem::folder, kShowFolder, folder.string());
        })));
    data->addRow(new orvane::SettingRow(QStringLiteral("Журнал работы"),
        QStringLiteral("События и ошибки, без твоих текстов — пригодится, если что-то сломалось"),
        std::nullopt, button(kShowLog, "generalShowLog", [&workspace] {
            // Asked for at each click, so the path is the one in use then, not when the page was
            // made.
            const std::string log = orvane::Log::fileURL().string();
            showOpenFailure(workspace.reveal(log), OpenedItem::file, kShowLog, log);
        })));
    data->addRow(new orvane::SettingRow(QStringLiteral("Первоначальная настройка"),
        QStringLiteral("Разрешения, ключ Claude и горячие клавиши — по шагам"), std::nullopt,
        button(kRestart, "generalRestartOnboarding", [&windows] { windows.showOnboarding(true); })));
    // Without a configured reporter consentRow_ stays null. The subscription that uses it is
    // therefore made only in this branch, after the row exists.
    if (orvane::ErrorReporter::isConfigured()) {
        consentRow_ = new orvane::ToggleRow(QString::fromStdString(orvane::ReportsConsent::settingsTitle()),
            QString::fromStdString(orvane::ReportsConsent::explanation()), settings.sendErrorReports.get(),
            [this](bool on) { settings_.sendErrorReports.set(on); });
        consentRow_->setObjectName("generalConsent");
        data->addRow(consentRow_);
        subscriptions_.push_back(
            settings.sendErrorReports.subscribe([this](const bool& on) { consentRow_->setOn(on); }));
    }
    addWidget(data);
}

void GeneralPage::setLaunchAtLogin(bool enabled)
{
    // The switch ends on what the login item reports, so a refused change turns it back.
    launchAtLogin_ = orvane::LaunchAtLogin::setEnabled(enabled);
    if (launchSwitch_->isChecked() != launchAtLogin_) {
        // If the user flips the switch on and setEnabled answers false, isChecked() is true
        // against false and the switch is turned back. Unblocked, that setChecked would emit
        // `toggled` and run this method a second time.
        QSignalBlocker block(launchSwitch_);
        launchSwitch_->setChecked(launchAtLogin_);
    }
}

} // namespace lexora
