#include "app/panel/AnswerBrowser.h"

#include "app/panel/PanelStyle.h"
#include "base/Strings.h"
#include "core/transform/Markdown.h"
#include "platform/workspace/Workspace.h"

#include <QTextBlock>
#include <QTextCursor>
#include <cmath>

namespace lexora {

namespace {

QTextBlockFormat lineFormat()
{
    QTextBlockFormat format;
    format.setLineHeight(AnswerBrowser::kExtraLineSpacing, QTextBlockFormat::LineDistanceHeight);
    return format;
}

} // namespace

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
    // The document is edited on every streamed frame; nobody undoes it.
    document()->setUndoRedoEnabled(false);
    openLink = [](const QUrl& url) { platform::workspace().open(url.toString().toStdString()); };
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

std::vector<QString> AnswerBrowser::lineHTML(const std::string& text, bool isMarkdown)
{
    std::vector<QString> out;
    if (isMarkdown) {
        // The inline forms never hold a line feed: each output line is one line of the text.
        std::string html = Markdown::displayHTML(text);
        for (std::string_view line : base::split(html, "\n"))
            out.push_back(QString::fromUtf8(line.data(), qsizetype(line.size())));
        return out;
    }
    std::string unified = base::replacingAll(text, "\r\n", "\n");
    for (std::string_view line : base::split(unified, "\n"))
        out.push_back(QString::fromUtf8(line.data(), qsizetype(line.size())).toHtmlEscaped());
    return out;
}

bool AnswerBrowser::setAnswer(const std::string& text, bool isMarkdown, bool isRunning)
{
    if (shown_ && text == text_ && isMarkdown == isMarkdown_ && isRunning == isRunning_)
        return false;
    // A grown text keeps its complete lines; anything else is drawn anew.
    bool grown = shown_ && isMarkdown == isMarkdown_ && text.starts_with(text_);
    if (!grown)
        document()->clear();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    size_t from = 0;
    if (grown) {
        size_t feed = text_.rfind('\n');
        from = feed == std::string::npos ? 0 : feed + 1;
        cursor.setPosition(lastLineAt_);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        cursor.setBlockFormat(lineFormat());
        cursor.setBlockCharFormat(QTextCharFormat());
    }
    // White space stays as typed, as in a pre-wrapped paragraph.
    static const QString kLineOpen = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    static const QString kLineClose = QStringLiteral("</span>");
    lastLineAt_ = cursor.position();
    bool first = true;
    for (const QString& line : lineHTML(text.substr(from), isMarkdown)) {
        if (!first)
            cursor.insertBlock(lineFormat(), QTextCharFormat());
        first = false;
        // Where this line begins, whatever blocks Qt makes of it (a lone "\r" breaks the line).
        lastLineAt_ = cursor.position();
        if (!line.isEmpty())
            cursor.insertHtml(kLineOpen + line + kLineClose);
    }
    if (isRunning) {
        QTextCharFormat accent;
        accent.setForeground(PanelStyle::accent(palette()));
        cursor.insertText(QString::fromUtf8(kCursor), accent);
    }
    cursor.endEditBlock();
    text_ = text;
    isMarkdown_ = isMarkdown;
    isRunning_ = isRunning;
    shown_ = true;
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
    // Setting the width lays the whole document out again, even an unchanged one.
    qreal width = viewport()->width();
    if (document()->textWidth() != width)
        document()->setTextWidth(width);
    int height = int(std::ceil(document()->size().height()));
    if (height != this->height())
        setFixedHeight(height);
}

} // namespace lexora
