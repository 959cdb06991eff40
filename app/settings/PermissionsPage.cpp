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
        QStringLiteral("Если в настройках системы разрешение уже включено, а статус не меняется — выключи и "
                       "включи его снова."));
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
