/*
 * Builds a row of a quote symbol, an elided text and an application name. `set` refreshes text and
 * name together, and the text first goes through `shownText`, which flattens it into one
 * paragraph. The widget owns the labels, so the stored pointers stay valid as long as it does.
 */
#include "app/panel/SelectionPreview.h"

#include "app/panel/ElidedLabel.h"
#include "app/panel/PanelStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace lexora {

SelectionPreview::SelectionPreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("selectionPreview");
    PanelStyle::makeDragHandle(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 10);
    row->setSpacing(6);
    row->addWidget(PanelStyle::symbol("text.quote", PanelStyle::kCalloutFont + 2,
                       PanelStyle::tone(palette(), PanelStyle::Tone::tertiary), this),
        0, Qt::AlignTop);
    text_ = new ElidedLabel(2, this);
    text_->setObjectName("selectionText");
    text_->setFont(PanelStyle::font(PanelStyle::kCalloutFont));
    PanelStyle::setTone(text_, PanelStyle::Tone::secondary);
    row->addWidget(text_, 1, Qt::AlignTop);
    app_ = PanelStyle::label({}, PanelStyle::kCaptionFont, QFont::Normal, PanelStyle::Tone::tertiary, this);
    app_->setObjectName("selectionApp");
    row->addWidget(app_, 0, Qt::AlignTop);
}

QString SelectionPreview::shownText(const QString& text)
{
    // Two elided lines show far less than this; laying out a whole long selection takes seconds.
    constexpr qsizetype kMaxShownLength = 1000;
    // Cutting comes first, so trimming and replacing handle at most 1000 UTF-16 units.
    QString shown = text.left(kMaxShownLength).trimmed();
    // Pairs go before single feeds: "a\r\nb" becomes "a\nb", then "a ⏎ b", with no carriage return
    // left over.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\n'), QStringLiteral(" ⏎ "));
    return shown;
}

void SelectionPreview::set(const QString& text, const QString& app)
{
    text_->setFullText(shownText(text));
    app_->setText(app);
    // A hidden label takes no room in the row, so the text gets its width.
    app_->setVisible(!app.isEmpty());
}

} // namespace lexora
