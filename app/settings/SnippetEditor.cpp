/*
 * Edits one snippet in a sheet with a keyword, a switch and a text, and reports each real change
 * to its owner. The fields funnel through edit(), which works on a copy, stores it and calls the
 * change callback. The owner decides whether the keyword is taken and passes that in through the
 * constructor or setSnippet(), which also update the warning and the Save button.
 */
#include "app/settings/SnippetEditor.h"

#include "app/settings/TemplateEditor.h"
#include "base/TextTrim.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsField.h"
#include "kit/settings_ui/SettingsPage.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/SheetBar.h"
#include "kit/settings_ui/ToggleRow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace lexora {
namespace {

constexpr int kKeywordWidth = 200;
constexpr int kTextMinHeight = 140;

} // namespace

SnippetEditor::SnippetEditor(const Snippet& snippet, bool keywordTaken,
    std::function<void(const Snippet&)> change, Buttons buttons, bool isDirty, QWidget* parent)
    : EditorSheet(QSize(kWidth, kHeight), std::move(buttons), isDirty, false, parent)
    , snippet_(snippet)
    , change_(std::move(change))
    , keyword_(orvane::settingsField(new QLineEdit))
    , text_(new TemplateEditor(promptVariablesForSnippets(), false, kTextMinHeight))
{
    setObjectName("snippetEditor");

    keyword_->setObjectName("snippetKeyword");
    keyword_->setAccessibleName(QStringLiteral("Ключевое слово"));
    keyword_->setPlaceholderText(QStringLiteral(";адрес"));
    keyword_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    keyword_->setFixedWidth(kKeywordWidth);
    keyword_->setText(QString::fromStdString(snippet.keyword));
    // textEdited is sent for typing and not for setText(), so filling the field from code does not
    // come back as an edit.
    connect(keyword_, &QLineEdit::textEdited, this,
        [this](const QString& keyword) { edit([&](Snippet& s) { s.keyword = keyword.toStdString(); }); });

    auto* card = new orvane::SettingsCard;
    keywordRow_ = new orvane::SettingRow(QStringLiteral("Ключевое слово"),
        QStringLiteral("Начинай с «;» или «//», чтобы оно случайно не совпало с обычным текстом"),
        QString::fromUtf8(kKeywordTaken), keyword_);
    card->addRow(keywordRow_);
    enabled_ = new orvane::ToggleRow(QStringLiteral("Включено"), std::nullopt, snippet.isEnabled,
        [this](bool on) { edit([&](Snippet& s) { s.isEnabled = on; }); });
    card->addRow(enabled_);
    page()->addWidget(card);

    auto* textCard = new orvane::SettingsCard(QStringLiteral("Текст"));
    auto* textRow = new QWidget;
    auto* textLayout = new QHBoxLayout(textRow);
    textLayout->setContentsMargins(orvane::SettingsStyle::kRowPadding);
    textLayout->addWidget(text_);
    text_->setText(snippet.text);
    text_->textView()->setAccessibleName(QStringLiteral("Текст"));
    connect(text_, &TemplateEditor::textEdited, this,
        [this](const std::string& text) { edit([&](Snippet& s) { s.text = text; }); });
    connect(text_, &TemplateEditor::cancelRequested, this, &SnippetEditor::reject);
    textCard->addRow(textRow);
    page()->addWidget(textCard);

    // Comes last because it needs keywordRow_, which is created above.
    showKeywordState(keywordTaken);
}

void SnippetEditor::setSnippet(const Snippet& snippet, bool keywordTaken)
{
    // Stored before the fields are filled: should one of them report its new value through edit(),
    // the copy equals the stored snippet and nothing is sent on.
    snippet_ = snippet;
    const QString keyword = QString::fromStdString(snippet.keyword);
    // Setting a QLineEdit's text moves the cursor to the end and clears its undo history. Skipping
    // an equal text lets the user go on typing in the middle of the keyword.
    if (keyword_->text() != keyword)
        keyword_->setText(keyword);
    enabled_->setOn(snippet.isEnabled);
    text_->setText(snippet.text);
    showKeywordState(keywordTaken);
}

// Does not touch the warning or the Save button, which follow when the owner calls setSnippet()
// with a fresh `keywordTaken`.
void SnippetEditor::edit(const std::function<void(Snippet&)>& change)
{
    Snippet edited = snippet_;
    change(edited);
    if (edited == snippet_)
        return;
    // Stored before the callback runs, so an owner that answers with setSnippet() at once is not
    // overwritten afterwards.
    snippet_ = edited;
    if (change_)
        change_(snippet_);
}

void SnippetEditor::showKeywordState(bool keywordTaken)
{
    // A blank keyword only disables saving; the warning is for a keyword someone else has.
    keywordRow_->warningLabel()->setVisible(keywordTaken);
    // Reads the stored snippet, so snippet_ must be up to date before this is called. A keyword of
    // two spaces disables saving without a warning; one that is taken disables it and shows the
    // warning.
    bar()->setCanSave(!base::trimmedSpaces(snippet_.keyword).empty() && !keywordTaken);
}

} // namespace lexora
