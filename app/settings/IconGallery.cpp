/*
 * Shows a popup for picking an icon: a searchable grid of catalogue symbols above a field for
 * typing any symbol name. Each edit of the search rebuilds the whole grid, and each edit of the
 * name refreshes the preview and the OK button. A click on a cell and an accepted name both end in
 * the `chosen` signal. The popup neither closes itself nor moves its highlight on a choice; that
 * is left to whoever listens.
 */
#include "app/settings/IconGallery.h"

#include "app/settings/IconCatalog.h"
#include "kit/system/SymbolRegistry.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace lexora {
namespace {

constexpr int kWidth = 360;
constexpr int kGridHeight = 300;
// Nine cells take 9 × 32 + 8 × 4 = 320 pixels, out of the 336 that kWidth leaves between the side
// margins. The grid has no horizontal scroll bar, so these sizes have to be changed with kWidth in
// mind.
constexpr int kColumns = 9;
constexpr int kCellWidth = 32;
constexpr int kCellHeight = 30;
constexpr int kCellGap = 4;
constexpr int kCellSymbolSize = 16;
constexpr int kPreviewSize = 16;

QToolButton* cell(std::string_view name, bool selected)
{
    auto* button = new QToolButton;
    const QString text = QString::fromUtf8(name);
    button->setObjectName(text);
    button->setToolTip(text);
    button->setAutoRaise(true);
    button->setFixedSize(kCellWidth, kCellHeight);
    // The tint is drawn into the pixmap, so a later palette change shows only once the cell is
    // made again.
    QColor tint = button->palette().color(QPalette::WindowText);
    button->setIcon(
        QIcon(orvane::SymbolRegistry::pixmap(name, kCellSymbolSize, tint, button->devicePixelRatioF())));
    button->setIconSize(QSize(kCellSymbolSize, kCellSymbolSize));
    if (selected) {
        QColor accent = button->palette().color(QPalette::Highlight);
        button->setStyleSheet(
            QStringLiteral("QToolButton { border-radius: 6px; background: rgba(%1, %2, %3, 0.3); }")
                .arg(accent.red())
                .arg(accent.green())
                .arg(accent.blue()));
    }
    return button;
}

} // namespace

IconGallery::IconGallery(const QString& selection, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , selection_(selection)
{
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    query_ = new QLineEdit;
    query_->setObjectName("iconSearch");
    query_->setPlaceholderText("Поиск: перевод, письмо, звезда, globe…");
    layout->addWidget(query_);

    auto* scroll = new QScrollArea;
    scroll->setFixedHeight(kGridHeight);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_ = new QWidget;
    // showIcons casts this layout to QVBoxLayout without a check, so its type must stay in step.
    // It is installed before setWidget, as QScrollArea requires.
    new QVBoxLayout(grid_);
    scroll->setWidget(grid_);
    layout->addWidget(scroll);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto* row = new QHBoxLayout;
    custom_ = new QLineEdit;
    custom_->setObjectName("iconName");
    custom_->setPlaceholderText("Любой значок по имени");
    preview_ = new QLabel;
    preview_->setObjectName("iconPreview");
    apply_ = new QPushButton("OK");
    apply_->setObjectName("iconApply");
    row->addWidget(custom_, 1);
    row->addWidget(preview_);
    row->addWidget(apply_);
    layout->addLayout(row);

    auto* note = new QLabel("Все имена — файлы значков в /usr/share/bootstrap-icons.");
    note->setWordWrap(true);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    note->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(note);

    connect(query_, &QLineEdit::textChanged, this, &IconGallery::showIcons);
    connect(custom_, &QLineEdit::textChanged, this, &IconGallery::showCustomPreview);
    connect(custom_, &QLineEdit::returnPressed, this, &IconGallery::applyCustom);
    connect(apply_, &QPushButton::clicked, this, &IconGallery::applyCustom);
    // Nothing has changed the two fields yet, so no signal has fired: these calls fill the grid
    // and set the first state of OK and the preview.
    showIcons();
    showCustomPreview();
}

void IconGallery::applyCustom()
{
    // Return in the field gets here even while OK is disabled, so the name is tested again.
    if (IconCatalog::acceptsCustom(custom_->text().toStdString()))
        Q_EMIT chosen(custom_->text());
}

void IconGallery::showIcons()
{
    auto* layout = static_cast<QVBoxLayout*>(grid_->layout());
    // Taking an item out of a layout does not delete its widget, so both are deleted here. Only
    // widgets and a stretch are ever added, and for those item->layout() is null. Deleting a cell
    // container takes its buttons and their connections along.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    layout->setSpacing(10);
    const auto groups = IconCatalog::filtered(query_->text().toStdString());
    if (groups.empty()) {
        auto* none = new QLabel("Ничего не найдено");
        none->setObjectName("nothingFound");
        none->setAlignment(Qt::AlignCenter);
        none->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(none);
    }
    for (const auto& group : groups) {
        auto* title = new QLabel(QString::fromUtf8(group.title));
        QFont font = title->font();
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        title->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(title);
        auto* cells = new QWidget;
        auto* gridLayout = new QGridLayout(cells);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        gridLayout->setHorizontalSpacing(kCellGap);
        gridLayout->setVerticalSpacing(kCellGap);
        gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        int index = 0;
        for (const auto& icon : group.icons) {
            QToolButton* button = cell(icon.name, selection_ == QString::fromUtf8(icon.name));
            const QString name = QString::fromUtf8(icon.name);
            connect(button, &QToolButton::clicked, this, [this, name] { Q_EMIT chosen(name); });
            // Cells fill row by row: index 13 lands in row 13 / 9 = 1, column 13 % 9 = 4.
            gridLayout->addWidget(button, index / kColumns, index % kColumns);
            ++index;
        }
        layout->addWidget(cells);
    }
    // Takes up the spare height so that a few matches stay at the top. It is an item of the layout
    // and goes with the rest at the next rebuild.
    layout->addStretch(1);
}

void IconGallery::showCustomPreview()
{
    const std::string name = custom_->text().toStdString();
    const bool known = IconCatalog::acceptsCustom(name);
    // OK and the preview follow the same test as applyCustom, so the button is enabled just when a
    // click would send the name.
    apply_->setEnabled(known);
    preview_->setVisible(known);
    if (known)
        preview_->setPixmap(orvane::SymbolRegistry::pixmap(
            name, kPreviewSize, palette().color(QPalette::WindowText), devicePixelRatioF()));
}

} // namespace lexora
