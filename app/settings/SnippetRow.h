#pragma once

#include "core/snippets/Snippet.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

namespace orvane {
class RowSwitch;
}

namespace lexora {

class SnippetsStore;

// One snippet in the snippets list: its keyword and a one-line preview of its text (both at
// half opacity while disabled) that open the editor, and a switch that stores the snippet at once.
class SnippetRow : public QWidget {
    Q_OBJECT
public:
    SnippetRow(
        const Snippet& snippet, SnippetsStore& store, std::function<void()> edit, QWidget* parent = nullptr);

    const Snippet& snippet() const { return snippet_; }
    QAbstractButton* label() const { return label_; }
    QLabel* keywordLabel() const { return keyword_; }
    QLabel* previewLabel() const { return preview_; }
    orvane::RowSwitch* enabledSwitch() const { return switch_; }

    // The text on one line: every line feed becomes one space, nothing else changes.
    static std::string preview(const std::string& text);

private:
    Snippet snippet_;
    QAbstractButton* label_;
    QLabel* keyword_;
    QLabel* preview_;
    orvane::RowSwitch* switch_;
};

} // namespace lexora
