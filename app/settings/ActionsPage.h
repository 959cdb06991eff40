#pragma once

#include "app/settings/DraftSession.h"
#include "app/settings/HotkeyFieldMaker.h"
#include "base/Observable.h"
#include "core/actions/AIAction.h"
#include "core/ai/LLMModel.h"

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

class ActionEditor;
class ActionRow;
template <class T, class Editor> class ContentEditing;
class ActionsStore;

// The actions section: the user's AI actions in panel order under a search field, each edited in
// a modal sheet through a draft that reaches the store only when saved. New actions, moves,
// copies, deletions and the rows' switches are stored at once. Main thread.
class ActionsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kNewTitle = "Новое действие";
    static constexpr const char* kNewIcon = "sparkles";

    // `models` are the model picker's choices (the settings store's).
    ActionsPage(ActionsStore& store, std::vector<LLMModel> models, HotkeyFieldMaker hotkeyField,
        QWidget* parent = nullptr);
    ~ActionsPage() override;

    // The actions listed: all of them, or those whose title holds the trimmed search text.
    std::vector<AIAction> visible() const;
    void setQuery(const QString& query);
    // Stores a new action after all others and opens it.
    void addAction();
    // Puts the dragged action in the target's place; whether it moved.
    bool move(const std::string& dragged, const std::string& target);
    // Text dropped on a row; refused while a search text stands.
    bool drop(const QString& text, const std::string& target);
    // Brings the row of the action titled `title`, or the button that makes one, into view and
    // marks it (a settings search found it).
    void reveal(const std::string& title);
    // Opens the action in the editor (nullopt closes it), dropping any draft unasked.
    void open(const std::optional<std::string>& id);
    void askToDelete(const AIAction& action);
    // A row's context menu.
    QMenu* rowMenu(const AIAction& action, QWidget* parent);

    DraftSession<AIAction>& session() { return session_; }
    ActionEditor* editor() const;
    QMessageBox* saveQuestion() const;
    QMessageBox* deleteQuestion() const;
    const std::optional<AIAction>& pendingDelete() const;
    orvane::SearchField* searchField() const { return search_; }
    orvane::SettingsCard* card() const { return card_; }
    orvane::LazyRows* lazyRows() const { return rows_; }
    // The rows of `visible()` that exist now, near the view or the focus, in list order.
    std::vector<ActionRow*> rows() const;

private:
    bool saveDraft(const AIAction& draft);
    void showRows();
    QWidget* makeRow(const AIAction& action);

    ActionsStore& store_;
    std::vector<LLMModel> models_;
    HotkeyFieldMaker hotkeyField_;
    DraftSession<AIAction> session_;
    std::string query_;
    orvane::SettingsPage* page_;
    orvane::SearchField* search_;
    orvane::LazyRows* rows_;
    orvane::SettingsCard* card_;
    // What the rows show, kept for the rows made as they come into view.
    std::vector<AIAction> shown_;
    // After the session, which it watches.
    std::unique_ptr<ContentEditing<AIAction, ActionEditor>> editing_;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
