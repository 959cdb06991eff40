#include "app/panel/AnswerBrowser.h"

#include "app/panel/PanelStyle.h"
#include "core/transform/Markdown.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QTextBlock>
#include <QTextCursor>

namespace lexora {

AnswerBrowser::AnswerBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setObjectName("resultAnswer");
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setFont(PanelStyle::font(kFont));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setStyleSheet("QTextBrowser { background: transparent; border: none; }");
    document()->setDocumentMargin(0);
    openLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // Every other scheme (javascript:, file:, data:, …) stays inert.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (isOpenable(url) && openLink)
            openLink(url);
    });
}

bool AnswerBrowser::isOpenable(const QUrl& url)
{
    QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https" || scheme == "mailto");
}

QString AnswerBrowser::html(const std::string& text, bool isMarkdown, bool isRunning, const QColor& cursor)
{
    QString body = isMarkdown ? QString::fromStdString(Markdown::displayHTML(text))
                              : QString::fromStdString(text).toHtmlEscaped();
    QString out = QStringLiteral("<div style=\"white-space: pre-wrap\">") + body;
    if (isRunning)
        out += QStringLiteral("<span style=\"color:%1\"> ▍</span>").arg(cursor.name());
    out += QStringLiteral("</div>");
    return out;
}

bool AnswerBrowser::setAnswer(const std::string& text, bool isMarkdown, bool isRunning)
{
    QString next = html(text, isMarkdown, isRunning, PanelStyle::accent(palette()));
    if (next == html_)
        return false;
    html_ = next;
    setHtml(next);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(kExtraLineSpacing, QTextBlockFormat::LineDistanceHeight);
    all.mergeBlockFormat(spacing);
    fitHeight();
    return true;
}

QSize AnswerBrowser::sizeHint() const
{
    return {QTextBrowser::sizeHint().width(), int(std::ceil(document()->size().height()))};
}

void AnswerBrowser::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    fitHeight();
}

void AnswerBrowser::fitHeight()
{
    document()->setTextWidth(viewport()->width());
    int height = int(std::ceil(document()->size().height()));
    if (height != this->height())
        setFixedHeight(height);
}

} // namespace lexora
