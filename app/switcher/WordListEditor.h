#pragma once

#include "app/settings/Binding.h"

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;

namespace orvane {
class PillButton;
}

namespace lexora {

// One word list of the switcher: its title, an add field with its button (when words may be
// added), and the words as removable chips that wrap like text. Keeps only the typed draft; the
// list is always read through the binding.
class WordListEditor : public QWidget {
public:
    WordListEditor(const QString& title, const QString& placeholder, Binding<std::vector<std::string>> words,
        bool canAdd, QWidget* parent = nullptr);

    // Adds the trimmed draft unless it is blank or already listed (case counts), then empties it.
    void add();
    // Shows the list as it is now.
    void refresh();

    // The list with `draft` added, nullopt when nothing is to be added.
    static std::optional<std::vector<std::string>> adding(
        const std::vector<std::string>& words, std::string_view draft);
    // The list without any entry equal to `word`.
    static std::vector<std::string> removing(std::vector<std::string> words, const std::string& word);

    // Null when words cannot be added.
    QLineEdit* draftField() const { return draft_; }
    orvane::PillButton* addButton() const { return addButton_; }
    QLabel* emptyLabel() const { return empty_; }
    QWidget* chips() const { return chips_; }

private:
    void updateAddButton();

    Binding<std::vector<std::string>> words_;
    QLineEdit* draft_ = nullptr;
    orvane::PillButton* addButton_ = nullptr;
    QLabel* empty_;
    QWidget* chips_;
};

} // namespace lexora
