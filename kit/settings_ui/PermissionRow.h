#pragma once

#include "base/Observable.h"
#include "kit/system/SystemPermission.h"

#include <QWidget>

class QLabel;

namespace orvane {

class PermissionsMonitor;
class PillButton;

// One privacy permission with its live status: a green check and "Allowed" once granted, else a
// button that asks for it ("Allow") or, when it was asked and refused, opens its settings (and
// says the step to take when there is nothing to open).
class PermissionRow : public QWidget {
public:
    PermissionRow(SystemPermission permission, const QString& why, PermissionsMonitor& monitor,
        QWidget* parent = nullptr);

    QLabel* statusSymbol() const { return symbol_; }
    QLabel* allowedLabel() const { return allowed_; }
    PillButton* button() const { return button_; }
    // What the user does when "Open Settings" could do nothing; shown only then.
    QLabel* stepLabel() const { return step_; }

private:
    void refresh();
    bool showsOpenSettings() const;

    SystemPermission permission_;
    PermissionsMonitor& monitor_;
    QLabel* symbol_;
    QLabel* allowed_;
    PillButton* button_;
    QLabel* step_;
    bool stepNeeded_ = false;
    base::Subscription subscription_;
};

} // namespace orvane
