#pragma once

#include "core/actions/PromptVariable.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace lexora {

class TemplateHighlighter;

// The editing field of prompt and snippet templates: the text with its variable tokens marked,
// a chip per offered variable that inserts its token at the cursor, and an explanatory line.
// It edits the text it is given; only the user's edits are told, through `textEdited`.
class TemplateEditor : public QWidget {
    Q_OBJECT
public:
    TemplateEditor(std::vector<PromptVariable> variables, bool monospaced, int minHeight,
        std::optional<QString> info = std::nullopt, QWidget* parent = nullptr);

    // The bound text as last set or edited, exactly: no character is normalised on the way.
    const std::string& text() const { return boundUtf8_; }
    // Replaces the shown text only when it differs, so the cursor and the undo history stay.
    void setText(const std::string& text);
    // Inserts the variable's token over the selection, as typing would (undoable).
    void insertVariable(PromptVariable variable);

    QPlainTextEdit* textView() const { return view_; }

Q_SIGNALS:
    void textEdited(const std::string& text);
    // Escape in the text: the editor's cancel, which asks to save a changed draft.
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writeBack();
    QString documentText() const;

    QPlainTextEdit* view_;
    TemplateHighlighter* highlighter_;
    // The bound text, and what the document shows of it (line breaks become block ends).
    QString bound_;
    QString shown_;
    std::string boundUtf8_;
    bool settingText_ = false;
};

} // namespace lexora
