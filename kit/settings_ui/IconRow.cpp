/*
 * Builds a row from two neighbours: a stretching label that holds the glyph, the title and the
 * optional hint, and a layout that addTrailing fills. The click is handled by the label widget, a
 * sibling of the trailing controls, so a click on a control does not reach it.
 */
#include "kit/settings_ui/IconRow.h"

#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr int kRowGap = 10;
constexpr int kLabelGap = 8;
constexpr int kSymbolWidth = 20;
constexpr int kSymbolSize = 15;

// The label part; a plain button when the row has an action.
class RowLabel final : public QWidget {
public:
    explicit RowLabel(std::function<void()> onTap)
        : onTap_(std::move(onTap))
    {
        if (onTap_)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The action runs on release inside the label, so sliding off before letting go calls the
        // click off.
        if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// The label gets a copy of onTap and is the one to run it; the member answers isTappable. Members
// are initialised in declaration order, label_ before onTap_, so the copy is taken before the move
// empties the parameter.
IconRow::IconRow(const QString& title, std::string symbol, QColor tint, bool dimmed,
    std::optional<QString> subtitle, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , label_(new RowLabel(onTap))
    , title_(SettingsStyle::label(title, kRowTitleFont, QFont::Normal, dimmed ? "secondary" : "title"))
    , trailing_(new QHBoxLayout)
    , onTap_(std::move(onTap))
{
    setMinimumHeight(kRowMinHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadding);
    row->setSpacing(kRowGap);

    auto* labelRow = new QHBoxLayout(label_);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(kLabelGap);
    auto* glyph = new QLabel(label_);
    glyph->setFixedWidth(kSymbolWidth);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setPixmap(SymbolRegistry::pixmap(symbol, kSymbolSize, tint, devicePixelRatioF()));
    labelRow->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kRowTextSpacing);
    texts->addWidget(title_);
    if (subtitle) {
        subtitle_ = new RowHint(*subtitle, "secondary");
        texts->addWidget(subtitle_);
    }
    labelRow->addLayout(texts);
    // This stretch, with the factor 1 given to the label below, extends the clickable area up to
    // the trailing controls.
    labelRow->addStretch(1);
    row->addWidget(label_, 1);

    trailing_->setContentsMargins(0, 0, 0, 0);
    trailing_->setSpacing(kLabelGap);
    row->addLayout(trailing_);
}

void IconRow::addTrailing(QWidget* control) { trailing_->addWidget(control, 0, Qt::AlignVCenter); }

} // namespace orvane
