/*
 * Edits one list of words through a binding. Each change reads the current list, derives a new one
 * with the static helpers adding() or removing(), writes it back and rebuilds the chips. The draft
 * field and its button are created only when words may be added, so both pointers stay null
 * otherwise. Nothing here watches the binding: a change made elsewhere shows only after refresh()
 * is called.
 */
#include "app/switcher/WordListEditor.h"

#include "app/settings/DropWidgets.h"
#include "base/Text.h"
#include "base/TextTrim.h"
#include "kit/settings_ui/FlowLayout.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/RemovableChip.h"
#include "kit/settings_ui/SettingsField.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace lexora {

namespace {

constexpr int kPartSpacing = 6;
constexpr double kChipSpacing = 6;
constexpr int kCaptionFont = 10;

} // namespace

WordListEditor::WordListEditor(const QString& title, const QString& placeholder,
    Binding<std::vector<std::string>> words, bool canAdd, QWidget* parent)
    : QWidget(parent)
    , words_(std::move(words))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(kPartSpacing);
    layout->setContentsMargins(orvane::SettingsStyle::kRowPadding);
    layout->addWidget(
        orvane::SettingsStyle::label(title, orvane::SettingsStyle::kRowTitleFont, QFont::Normal, ""));

    if (canAdd) {
        auto* bar = new QHBoxLayout;
        draft_ = orvane::settingsField(new QLineEdit);
        draft_->setObjectName("wordDraft");
        draft_->setPlaceholderText(placeholder);
        draft_->setAccessibleName(title);
        addButton_ = new orvane::PillButton("Добавить");
        addButton_->setObjectName("addWord");
        // Each list has one: a screen reader hears which.
        addButton_->setAccessibleName("Добавить в «" + title + "»");
        bar->addWidget(draft_, 1);
        bar->addWidget(addButton_);
        layout->addLayout(bar);
        connect(draft_, &QLineEdit::textChanged, this, [this] { updateAddButton(); });
        connect(draft_, &QLineEdit::returnPressed, this, [this] { add(); });
        connect(addButton_, &QAbstractButton::clicked, this, [this] { add(); });
        // textChanged has not fired for the still empty field, so the button's first state is set
        // by hand.
        updateAddButton();
    }

    empty_ = orvane::SettingsStyle::label("пусто", kCaptionFont, QFont::Normal, "tertiary");
    empty_->setObjectName("emptyWords");
    layout->addWidget(empty_);

    chips_ = new QWidget;
    chips_->setObjectName("wordChips");
    new orvane::FlowLayout(kChipSpacing, chips_);
    layout->addWidget(chips_);
    // Must come last: it uses both empty_ and chips_, and finds the flow layout through
    // chips_->layout().
    refresh();
}

std::optional<std::vector<std::string>> WordListEditor::adding(
    const std::vector<std::string>& words, std::string_view draft)
{
    // With {"kek"} listed, the draft " kek " is trimmed to "kek" and gives nullopt, while "Kek" is
    // appended.
    std::string word(base::trimmed(draft));
    if (word.empty() || std::find(words.begin(), words.end(), word) != words.end())
        return std::nullopt;
    auto out = words;
    out.push_back(std::move(word));
    return out;
}

std::vector<std::string> WordListEditor::removing(std::vector<std::string> words, const std::string& word)
{
    std::erase(words, word);
    return words;
}

void WordListEditor::add()
{
    if (!draft_)
        return;
    auto added = adding(words_.get(), draft_->text().toStdString());
    // A refused draft stays in the field, so it can still be corrected.
    if (!added)
        return;
    words_.set(std::move(*added));
    // Clearing fires textChanged, which turns the add button off through updateAddButton().
    draft_->clear();
    refresh();
}

void WordListEditor::refresh()
{
    auto words = words_.get();
    QLayout* flow = chips_->layout();
    // A chip's own callback calls refresh(), so a chip dropped here may still be running that
    // callback and must outlive this call.
    dropWidgetsLater(flow);
    for (const std::string& word : words)
        flow->addWidget(new orvane::RemovableChip(QString::fromStdString(word), [this, word] {
            // The list is read again at the click, so changes made since the chips were built are
            // kept.
            words_.set(removing(words_.get(), word));
            refresh();
        }));
    empty_->setVisible(words.empty());
    chips_->setVisible(!words.empty());
}

// Needs the draft field and the button, so it is called only where the constructor has made them.
void WordListEditor::updateAddButton()
{
    addButton_->setEnabled(!base::trimmedSpaces(draft_->text().toStdString()).empty());
}

} // namespace lexora
