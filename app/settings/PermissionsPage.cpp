#include "app/settings/PermissionsPage.h"

#include "kit/settings_ui/PermissionRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/system/PermissionsMonitor.h"

namespace lexora {

PermissionsPage::PermissionsPage(orvane::PermissionsMonitor& monitor, QWidget* parent)
    : orvane::SettingsPage(parent)
{
    addWidget(card(monitor));
}

orvane::SettingsCard* PermissionsPage::card(orvane::PermissionsMonitor& monitor)
{
    auto* made = new orvane::SettingsCard(std::nullopt,
        QStringLiteral(
            "Статус показывает, что дают сеанс и X-сервер: специальные возможности — шина AT-SPI, "
            "отслеживание клавиш — расширение XInput 2 или RECORD. Если статус не меняется, выйди из "
            "сеанса и войди в сеанс X11 снова."));
    made->setObjectName("permissions");
    for (orvane::SystemPermission permission : monitor.permissions())
        made->addRow(new orvane::PermissionRow(permission, explanation(permission), monitor));
    return made;
}

QString PermissionsPage::explanation(orvane::SystemPermission permission)
{
    switch (permission.value()) {
    case orvane::SystemPermission::Case::accessibility:
        // Programs read the accessibility switch once, when they start.
        return QStringLiteral("Читать выделенный текст и вставлять результат. Программы, открытые до "
                              "включения, начнут отдавать текст после перезапуска.");
    case orvane::SystemPermission::Case::inputMonitoring:
        return QStringLiteral(
            "Сниппеты, одиночные клавиши и переключатель раскладки. Набранный текст никуда не отправляется.");
    default:
        return {};
    }
}

} // namespace lexora
