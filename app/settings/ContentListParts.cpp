#include "app/settings/ContentListParts.h"

#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsPage.h"
#include "kit/system/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QVariant>
#include <optional>

namespace lexora::ContentListParts {
namespace {

constexpr int kHeaderSpacing = 8;
constexpr int kPlusSize = 11;

// The control with the focus, known by its row's key and its own name.
struct FocusedControl {
    QVariant row;
    QString name;
};

std::optional<FocusedControl> focusedControl(QWidget* card)
{
    QWidget* focus = card->window()->focusWidget();
    if (!focus || !card->isAncestorOf(focus))
        return std::nullopt;
    for (QWidget* row = focus; row != card; row = row->parentWidget())
        if (QVariant key = row->property(kRowKey); key.isValid())
            return FocusedControl{key, focus->objectName()};
    return std::nullopt;
}

void refocus(QWidget* card, const FocusedControl& focused)
{
    for (QWidget* row : card->findChildren<QWidget*>()) {
        if (row->property(kRowKey) != focused.row)
            continue;
        QWidget* control = row->objectName() == focused.name ? row : row->findChild<QWidget*>(focused.name);
        if (control)
            control->setFocus(Qt::OtherFocusReason);
        return;
    }
}

} // namespace

QWidget* header(
    orvane::SearchField* search, const QString& addTitle, const char* addName, std::function<void()> add)
{
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kHeaderSpacing);
    layout->addWidget(search, 1);
    auto* button = new orvane::PillButton(addTitle);
    button->setObjectName(addName);
    button->setIconSize(QSize(kPlusSize, kPlusSize));
    button->setIcon(QIcon(orvane::SymbolRegistry::pixmap(
        "plus", kPlusSize, header->palette().color(QPalette::WindowText), header->devicePixelRatioF())));
    QObject::connect(button, &QAbstractButton::clicked, header, [add = std::move(add)] { add(); });
    layout->addWidget(button);
    return header;
}

void replaceCard(orvane::SettingsPage* page, orvane::SettingsCard*& current, orvane::SettingsCard* fresh)
{
    if (!current) {
        page->addWidget(fresh);
        current = fresh;
        return;
    }
    std::optional<FocusedControl> focused = focusedControl(current);
    delete page->content()->layout()->replaceWidget(current, fresh);
    if (page->isVisible())
        fresh->show();
    // A switch flipped by the keyboard rebuilds the list: its counterpart takes the focus over.
    if (focused)
        refocus(fresh, *focused);
    current->hide();
    current->deleteLater();
    current = fresh;
}

void attachMenu(QWidget* row, std::function<QMenu*(QWidget* row)> menu)
{
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        row, &QWidget::customContextMenuRequested, row, [row, menu = std::move(menu)](const QPoint& at) {
            QMenu* shown = menu(row);
            shown->setAttribute(Qt::WA_DeleteOnClose);
            shown->popup(row->mapToGlobal(at));
        });
}

} // namespace lexora::ContentListParts
