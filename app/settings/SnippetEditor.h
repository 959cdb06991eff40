#pragma once

#include "app/settings/EditorSheet.h"
#include "core/snippets/Snippet.h"

#include <functional>

class QLineEdit;

namespace orvane {
class SettingRow;
class ToggleRow;
} // namespace orvane

namespace lexora {

class TemplateEditor;

// The sheet in which one snippet is edited. Every change goes into the page's draft through
// `change`; the draft comes back through `setSnippet`. Saving is refused while the keyword is
// blank or another snippet has it.
class SnippetEditor : public EditorSheet {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 480;
    static constexpr const char* kKeywordTaken = "Такое ключевое слово уже есть у другого сниппета";

    SnippetEditor(const Snippet& snippet, bool keywordTaken, std::function<void(const Snippet&)> change,
        Buttons buttons, bool isDirty, QWidget* parent = nullptr);

    const Snippet& snippet() const { return snippet_; }
    void setSnippet(const Snippet& snippet, bool keywordTaken);

    QLineEdit* keywordField() const { return keyword_; }
    orvane::SettingRow* keywordRow() const { return keywordRow_; }
    orvane::ToggleRow* enabledRow() const { return enabled_; }
    TemplateEditor* textEditor() const { return text_; }

private:
    void edit(const std::function<void(Snippet&)>& change);
    void showKeywordState(bool keywordTaken);

    Snippet snippet_;
    std::function<void(const Snippet&)> change_;
    QLineEdit* keyword_;
    orvane::SettingRow* keywordRow_;
    orvane::ToggleRow* enabled_;
    TemplateEditor* text_;
};

} // namespace lexora
