/*
 * Wraps a frameless, transparent QTextEdit in a widget that paints the rounded field and fixes its
 * own height to the text. An edit, a resize or setText leads to relayout, which places the editor,
 * measures the document at the same inner width and sets the height. Placing and measuring must
 * use the same paddings, or lines would wrap differently from what was measured.
 */
#include "kit/settings_ui/GrowingTextEditor.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextEdit>

namespace orvane {

using namespace SettingsStyle;

GrowingTextEditor::GrowingTextEditor(
    const QString& text, const QString& placeholder, std::optional<int> maxHeight, QWidget* parent)
    : QWidget(parent)
    , editor_(new QTextEdit(this))
    , maxHeight_(maxHeight)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    editor_->setAcceptRichText(false);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setFont(SettingsStyle::font(kEditorFont));
    editor_->document()->setDefaultFont(SettingsStyle::font(kEditorFont));
    // A document margin would count in documentSize and so in the measured height.
    editor_->document()->setDocumentMargin(0);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    editor_->setPlaceholderText(placeholder);
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::PlaceholderText, tertiary(palette));
    editor_->setPalette(palette);
    editor_->setPlainText(text);
    connect(editor_, &QTextEdit::textChanged, this, [this] {
        relayout();
        if (onChange)
            onChange(this->text());
    });
    relayout();
}

QString GrowingTextEditor::text() const { return editor_->toPlainText(); }

void GrowingTextEditor::setText(const QString& text)
{
    // Setting an equal text again would reset the cursor and the undo history.
    if (text == this->text())
        return;
    // With the signals blocked the textChanged handler does not run, which keeps onChange silent
    // but also skips its relayout, hence the call below.
    QSignalBlocker block(editor_);
    editor_->setPlainText(text);
    relayout();
}

bool GrowingTextEditor::showsPlaceholder() const { return editor_->document()->isEmpty(); }

int GrowingTextEditor::editorHeight(int editorWidth) const
{
    // A copy of the document measured at the width the text really gets.
    std::unique_ptr<QTextDocument> copy(editor_->document()->clone());
    // At least 1, because a text width of -1 tells QTextDocument not to wrap at all.
    copy->setTextWidth(std::max(1, editorWidth - 2 * kEditorInnerPadding));
    // The text's own width: the editor stands inset by the inner padding on each side.
    int height = int(std::ceil(copy->documentLayout()->documentSize().height()));
    int line = QFontMetrics(SettingsStyle::font(kEditorFont)).lineSpacing();
    height = std::max(height, line);
    // The maximum is applied last and bounds the text alone; heightForWidth adds the outer padding
    // on top. With a line of 17 and a maximum of 100, a height of 140 becomes 100.
    if (maxHeight_)
        height = std::min(height, *maxHeight_);
    return height;
}

int GrowingTextEditor::heightForWidth(int width) const
{
    int inner = width - kEditorPadding.left() - kEditorPadding.right();
    return editorHeight(inner) + kEditorPadding.top() + kEditorPadding.bottom();
}

QSize GrowingTextEditor::sizeHint() const
{
    int width = std::max(this->width(), 200);
    return {width, heightForWidth(width)};
}

void GrowingTextEditor::relayout()
{
    QRect inner = rect().marginsRemoved(kEditorPadding);
    editor_->setGeometry(inner.adjusted(kEditorInnerPadding, 0, -kEditorInnerPadding, 0));
    int wanted = heightForWidth(width());
    // setFixedHeight can resize the widget and lead back here through resizeEvent; the nested pass
    // finds the height already right and stops.
    if (wanted != height())
        setFixedHeight(wanted);
    // editorHeight is capped, so an overflowing text shows as a height equal to the maximum. A
    // text that just fits passes too, which is why the bar is set to appear as needed.
    bool clipped = maxHeight_ && editorHeight(inner.width()) >= *maxHeight_;
    editor_->setVerticalScrollBarPolicy(clipped ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateGeometry();
}

void GrowingTextEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void GrowingTextEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kEditorRadius, kEditorRadius);
    painter.fillPath(shape, fieldFill(palette()));
}

} // namespace orvane
