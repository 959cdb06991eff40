#include "app/settings/IconPicker.h"

#include "app/settings/IconGallery.h"
#include "kit/system/SymbolRegistry.h"

namespace lexora {
namespace {

constexpr int kDiameter = 26;
constexpr int kSymbolSize = 12;

} // namespace

IconPicker::IconPicker(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName("iconPicker");
    setFixedSize(kDiameter, kDiameter);
    setAutoRaise(true);
    setIconSize(QSize(kSymbolSize, kSymbolSize));
    setStyleSheet(
        QStringLiteral("QToolButton { border-radius: %1px; background: rgba(128, 128, 128, 0.12); }")
            .arg(kDiameter / 2));
    setToolTip(QString::fromUtf8(kHelp));
    connect(this, &QToolButton::clicked, this, &IconPicker::toggle);
    showSymbol();
}

void IconPicker::setSelection(const QString& name)
{
    if (name == selection_)
        return;
    selection_ = name;
    showSymbol();
}

void IconPicker::toggle()
{
    if (gallery_) {
        gallery_->close();
        return;
    }
    gallery_ = new IconGallery(selection_, this);
    gallery_->setAttribute(Qt::WA_DeleteOnClose);
    connect(gallery_, &IconGallery::chosen, this, &IconPicker::choose);
    gallery_->adjustSize();
    // Below the button, its arrow side toward it.
    QPoint below = mapToGlobal(QPoint(width() / 2 - gallery_->width() / 2, height()));
    gallery_->move(below);
    gallery_->show();
}

void IconPicker::choose(const QString& name)
{
    if (gallery_)
        gallery_->close();
    if (name == selection_)
        return;
    setSelection(name);
    Q_EMIT selectionChanged(name);
}

void IconPicker::showSymbol()
{
    QColor tint = palette().color(QPalette::PlaceholderText);
    setIcon(QIcon(
        orvane::SymbolRegistry::pixmap(selection_.toStdString(), kSymbolSize, tint, devicePixelRatioF())));
}

} // namespace lexora
