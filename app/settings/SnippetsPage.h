#pragma once

#include "app/settings/DraftSession.h"
#include "base/Observable.h"
#include "core/snippets/Snippet.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QMessageBox;

namespace orvane {
class LazyRows;
class SearchField;
class SettingsCard;
class SettingsPage;
} // namespace orvane

namespace lexora {

class SnippetEditor;
class SnippetRow;
template <class T, class Editor> class ContentEditing;
class SnippetsStore;

// The snippets section: the user's snippets by keyword under a search field, each edited in a
// modal sheet through a draft that reaches the store only when saved, and only with a keyword
// that is neither blank nor another snippet's. New snippets, deletions and the rows' switches
// are stored at once. Main thread.
class SnippetsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kNewKeyword = ";новый";
    static constexpr const char* kNewText = "Текст сниппета";

    explicit SnippetsPage(SnippetsStore& store, QWidget* parent = nullptr);
    ~SnippetsPage() override;

    // All snippets, or those whose keyword or text holds the trimmed search text.
    std::vector<Snippet> visible() const;
    void setQuery(const QString& query);
    // The rows of `visible()` that exist now, near the view or the focus, in list order.
    std::vector<SnippetRow*> rows() const;
    // Stores a snippet with the first free numbered keyword and opens it.
    void addSnippet();
    // Brings the row of the snippet with the keyword `keyword`, or the button that makes one, into
    // view and marks it (a settings search found it).
    void reveal(const std::string& keyword);
    // Opens the snippet in the editor (nullopt closes it), dropping any draft unasked.
    void open(const std::optional<std::string>& id);
    void askToDelete(const Snippet& snippet);
    QMenu* rowMenu(const Snippet& snippet, QWidget* parent);
    // A draft with a keyword that is not blank and no other snippet's.
    bool canSaveDraft() const;

    DraftSession<Snippet>& session() { return session_; }
    SnippetEditor* editor() const;
    QMessageBox* saveQuestion() const;
    QMessageBox* deleteQuestion() const;
    const std::optional<Snippet>& pendingDelete() const;
    orvane::SearchField* searchField() const { return search_; }
    orvane::SettingsCard* card() const { return card_; }
    orvane::LazyRows* lazyRows() const { return rows_; }

private:
    bool saveDraft(const Snippet& draft);
    bool keywordTaken() const;
    void showRows();
    QWidget* makeRow(const Snippet& snippet);

    SnippetsStore& store_;
    DraftSession<Snippet> session_;
    std::string query_;
    orvane::SettingsPage* page_;
    orvane::SearchField* search_;
    orvane::LazyRows* rows_;
    orvane::SettingsCard* card_;
    // What the rows show, kept for the rows made as they come into view.
    std::vector<Snippet> shown_;
    // After the session, which it watches.
    std::unique_ptr<ContentEditing<Snippet, SnippetEditor>> editing_;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
