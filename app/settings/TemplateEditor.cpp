#include "app/settings/TemplateEditor.h"

#include "app/settings/TemplateHighlighter.h"
#include "kit/settings_ui/FlowLayout.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace lexora {
namespace {

constexpr auto kDefaultInfo = "Нажми на переменную — она вставится туда, где стоит курсор.";
constexpr qreal kTokenBackgroundAlpha = 0.15;
constexpr qreal kChipBackgroundAlpha = 0.12;

// The characters with which the document ends a block. CR LF is one break.
bool isBlockBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0)
        || c == QChar(0xFDD1);
}

// What the document makes of `text`: every break (CR LF counted once) becomes "\n".
QString shownForm(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        out += isBlockBreak(c) ? QChar(u'\n') : c;
    }
    return out;
}

// The index in `bound` of the shown character at `shownIndex`.
qsizetype boundIndex(const QString& bound, qsizetype shownIndex)
{
    qsizetype i = 0;
    for (qsizetype shown = 0; shown < shownIndex && i < bound.size(); ++shown)
        i += (bound[i] == u'\r' && i + 1 < bound.size() && bound[i + 1] == u'\n') ? 2 : 1;
    return i;
}

QToolButton* chip(PromptVariable variable, const QColor& accent, const QColor& text)
{
    auto* button = new QToolButton;
    button->setText(QString::fromStdString(token(variable)));
    button->setToolTip(QString::fromUtf8(hint(variable)));
    button->setObjectName(button->text());
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus); // the text keeps its cursor and selection
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: rgba(%2, %3, %4, %5);"
                                         " border: none; border-radius: 5px; padding: 3px 7px; }")
                              .arg(text.name())
                              .arg(accent.red())
                              .arg(accent.green())
                              .arg(accent.blue())
                              .arg(kChipBackgroundAlpha));
    return button;
}

} // namespace

TemplateEditor::TemplateEditor(std::vector<PromptVariable> variables, bool monospaced, int minHeight,
    std::optional<QString> info, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    view_ = new QPlainTextEdit;
    view_->setObjectName("templateText");
    view_->setMinimumHeight(minHeight);
    view_->setFrameShape(QFrame::NoFrame);
    view_->viewport()->setAutoFillBackground(false);
    view_->setAutoFillBackground(false);
    view_->setFont(
        QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont));
    view_->document()->setDocumentMargin(4);
    view_->installEventFilter(this);
    layout->addWidget(view_);

    const QColor accent = palette().color(QPalette::Highlight);
    // The accent itself may not read on its tint (a dark theme's deep blue): the text takes a
    // lighter or darker shade of it where needed. Tokens and chips lie on a card of the page.
    using orvane::SettingsStyle::composited;
    using orvane::SettingsStyle::readableOn;
    const QColor card = composited(orvane::SettingsStyle::cardFill(palette()),
        orvane::SettingsStyle::pageBackground(palette()));
    QTextCharFormat tokenFormat;
    QColor background = accent;
    background.setAlphaF(kTokenBackgroundAlpha);
    tokenFormat.setForeground(readableOn(accent, composited(background, card)));
    tokenFormat.setBackground(background);
    // Tokens stay in the proportional font even in a monospaced editor.
    tokenFormat.setFontFamilies(QFontDatabase::systemFont(QFontDatabase::GeneralFont).families());
    tokenFormat.setFontWeight(QFont::Medium);
    QStringList tokens;
    for (PromptVariable variable : variables)
        tokens << QString::fromStdString(token(variable));
    highlighter_ = new TemplateHighlighter(view_->document(), tokens, tokenFormat);

    // The chips wrap, so that all of them fit the action editor's width.
    auto* chips = new QWidget;
    chips->setObjectName("templateChips");
    auto* chipFlow = new orvane::FlowLayout(6, chips);
    for (PromptVariable variable : variables) {
        QColor chipFill = accent;
        chipFill.setAlphaF(kChipBackgroundAlpha);
        QToolButton* button = chip(variable, accent, readableOn(accent, composited(chipFill, card)));
        connect(button, &QToolButton::clicked, this, [this, variable] { insertVariable(variable); });
        chipFlow->addWidget(button);
    }
    layout->addWidget(chips);

    auto* infoLine = new QLabel(info.value_or(QString::fromUtf8(kDefaultInfo)));
    infoLine->setObjectName("templateInfo");
    infoLine->setWordWrap(true);
    infoLine->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(infoLine);

    connect(view_->document(), &QTextDocument::contentsChanged, this, &TemplateEditor::writeBack);
}

void TemplateEditor::setText(const std::string& text)
{
    const QString incoming = QString::fromStdString(text);
    if (incoming == bound_)
        return;
    const QSignalBlocker blocker(this);
    const int anchor = view_->textCursor().anchor();
    const int position = view_->textCursor().position();
    bound_ = incoming;
    boundUtf8_ = text;
    shown_ = shownForm(bound_);
    settingText_ = true;
    view_->setPlainText(shown_);
    settingText_ = false;
    // The earlier selection comes back only when it still fits; it is dropped, never shortened.
    if (std::max(anchor, position) <= shown_.size()) {
        QTextCursor restored = view_->textCursor();
        restored.setPosition(anchor);
        restored.setPosition(position, QTextCursor::KeepAnchor);
        view_->setTextCursor(restored);
    }
}

void TemplateEditor::insertVariable(PromptVariable variable)
{
    if (view_->window()->isVisible())
        view_->setFocus(Qt::OtherFocusReason);
    view_->textCursor().insertText(QString::fromStdString(token(variable)));
}

QString TemplateEditor::documentText() const
{
    // Not toPlainText(): it turns U+00A0 into a space and U+2028 into a line feed.
    QString text;
    text.reserve(shown_.size() + 16);
    for (QTextBlock block = view_->document()->begin(); block.isValid(); block = block.next()) {
        if (block != view_->document()->begin())
            text += u'\n';
        text += block.text();
    }
    return text;
}

void TemplateEditor::writeBack()
{
    if (settingText_)
        return;
    const QString now = documentText();
    // Only the span the user changed is written into the bound text, so breaks and characters
    // outside it stay exactly as they were stored.
    const qsizetype common = std::min(now.size(), shown_.size());
    qsizetype prefix = 0;
    while (prefix < common && now[prefix] == shown_[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < common - prefix && now[now.size() - 1 - suffix] == shown_[shown_.size() - 1 - suffix])
        ++suffix;
    if (prefix == now.size() && now.size() == shown_.size())
        return;
    const qsizetype from = boundIndex(bound_, prefix);
    const qsizetype to = boundIndex(bound_, shown_.size() - suffix);
    bound_.replace(from, to - from, now.mid(prefix, now.size() - suffix - prefix));
    shown_ = now;
    boundUtf8_ = bound_.toStdString();
    Q_EMIT textEdited(boundUtf8_);
}

bool TemplateEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Q_EMIT cancelRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lexora
