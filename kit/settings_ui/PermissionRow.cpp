/*
 * Shows the status of one permission and runs the steps to get it. Clicks and the monitor's
 * notices both end in refresh(), which reads the status afresh and sets symbol, label, button and
 * step text from it. The row's own state is stepNeeded_, which a click sets and refresh() heeds
 * only while the permission is not granted.
 */
#include "kit/settings_ui/PermissionRow.h"

#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/SettingsTexts.h"
#include "kit/system/PermissionsMonitor.h"
#include "kit/system/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr int kSpacing = 12;
constexpr int kSymbolFont = 16;
constexpr int kNameFont = 13;
constexpr int kWhyFont = 11;
constexpr int kSpacerMin = 8;
constexpr int kAllowedFont = 12;

} // namespace

PermissionRow::PermissionRow(
    SystemPermission permission, const QString& why, PermissionsMonitor& monitor, QWidget* parent)
    : QWidget(parent)
    , permission_(permission)
    , monitor_(monitor)
    , symbol_(new QLabel)
    , allowed_(label(QString::fromStdString(SettingsTexts::localized("Allowed")), kAllowedFont, QFont::Normal,
          "success"))
    , button_(new PillButton(QString(), true))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadding);
    row->setSpacing(kSpacing);
    symbol_->setFixedSize(kSymbolFont, kSymbolFont);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kRowTextSpacing);
    texts->addWidget(label(QString::fromStdString(permission.title()), kNameFont, QFont::Medium, "title"));
    QLabel* whyLabel = label(why, kWhyFont, QFont::Normal, "secondary");
    whyLabel->setWordWrap(true);
    texts->addWidget(whyLabel);
    // Has to exist before the refresh() at the end of the constructor, which uses step_ without a
    // null check.
    step_ = label(QString::fromStdString(permission.settingsStep()), kWhyFont, QFont::Normal, "warning");
    step_->setWordWrap(true);
    step_->setObjectName("permissionStep");
    step_->hide();
    texts->addWidget(step_);
    row->addLayout(texts, 1);
    row->addSpacing(kSpacerMin);
    row->addWidget(allowed_, 0, Qt::AlignVCenter);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    connect(button_, &QAbstractButton::clicked, this, [this] {
        // Where nothing can grant it in this session, the row says why at once.
        if (permission_.isUnavailable()) {
            stepNeeded_ = true;
            refresh();
            return;
        }
        if (!showsOpenSettings()) {
            // A request that came to nothing says what the user does instead.
            monitor_.requestOrOpenSettings(permission_, [row = QPointer<PermissionRow>(this)] {
                // The answer can come after the row is gone; the QPointer is null by then, where a
                // captured `this` would dangle.
                if (!row)
                    return;
                // The status is read again here, so a grant also clears a step left over from an
                // earlier click.
                row->stepNeeded_ = row->monitor_.status(row->permission_) != PermissionStatus::granted;
                row->refresh();
            });
            return;
        }
        // Where nothing opens or turns on, the row says what the user does instead.
        stepNeeded_ = !permission_.openSettings();
        monitor_.refresh();
        // stepNeeded_ belongs to the row, not to the monitor's statuses, so the row shows the
        // change itself.
        refresh();
    });
    // The statuses passed in are not used: refresh() asks the monitor for this row's permission.
    subscription_ = monitor_.subscribe([this](const PermissionsMonitor::Statuses&) { refresh(); });
    refresh();
}

void PermissionRow::refresh()
{
    PermissionStatus status = monitor_.status(permission_);
    bool granted = status == PermissionStatus::granted;
    symbol_->setPixmap(SymbolRegistry::pixmap(granted ? "checkmark.circle.fill" : "circle.dashed",
        kSymbolFont, granted ? green(palette()) : secondary(palette()), devicePixelRatioF()));
    allowed_->setVisible(granted);
    button_->setVisible(!granted);
    step_->setVisible(!granted && stepNeeded_);
    // isVisibleTo() is true for a step that is not hidden even before the window is shown, when
    // isVisible() would still be false.
    if (step_->isVisibleTo(this))
        step_->setText(QString::fromStdString(permission_.settingsStep()));
    if (!granted) {
        button_->setText(
            QString::fromStdString(SettingsTexts::localized(showsOpenSettings() ? "Open Settings" : "Allow")));
        // The pill's width follows its text through sizeHint(), so "Allow" and "Open Settings"
        // need different room in the layout.
        button_->updateGeometry();
    }
}

bool PermissionRow::showsOpenSettings() const
{
    // Denied alone is not enough: a permission that reads as denied but was never requested still
    // gets "Allow", and its click goes to the monitor's request.
    return monitor_.status(permission_) == PermissionStatus::denied && permission_.wasRequested();
}

} // namespace orvane
