#pragma once

#include "base/Observable.h"
#include "kit/system/SystemPermission.h"

#include <QWidget>

class QLabel;

namespace orvane {

class PermissionsMonitor;
class PillButton;

// One privacy permission with its live status: a green check and "Allowed" once granted, else a
// button that asks for it ("Allow") or, when it was asked and refused, opens its settings.
class PermissionRow : public QWidget {
public:
    PermissionRow(SystemPermission permission, const QString& why, PermissionsMonitor& monitor,
        QWidget* parent = nullptr);

    QLabel* statusSymbol() const { return symbol_; }
    QLabel* allowedLabel() const { return allowed_; }
    PillButton* button() const { return button_; }

private:
    void refresh();

    SystemPermission permission_;
    PermissionsMonitor& monitor_;
    QLabel* symbol_;
    QLabel* allowed_;
    PillButton* button_;
    base::Subscription subscription_;
};

} // namespace orvane
