/*
 * Lists the store's actions, filters them by title and opens one in an editor sheet. Changes to
 * the store come back through the subscription to store_.all, which rebuilds the rows and informs
 * editing_, so the methods that write to the store do not refresh the list themselves. Edits in
 * the sheet go into session_.draft and reach the store through saveDraft. Rows are made on demand
 * by index into shown_, so showRows replaces shown_ and the row count together.
 */
#include "app/settings/ActionsPage.h"

#include "app/settings/ActionEditor.h"
#include "app/settings/ActionRow.h"
#include "app/settings/ContentDrafts.h"
#include "app/settings/ContentEditing.h"
#include "app/settings/ContentListParts.h"
#include "app/settings/ContentSearch.h"
#include "app/stores/ActionsStore.h"
#include "base/Json.h"
#include "core/actions/PromptVariable.h"
#include "kit/settings_ui/LazyRows.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsPage.h"

#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>

namespace lexora {
namespace {

constexpr auto kFooter
    = "Нажми на действие, чтобы изменить промпт. Перетаскивай строки, чтобы поменять порядок в "
      "панели.";
constexpr auto kNewPrompt = "Опиши, что сделать с текстом.\n\n";

} // namespace

ActionsPage::ActionsPage(
    ActionsStore& store, std::vector<LLMModel> models, HotkeyFieldMaker hotkeyField, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , models_(std::move(models))
    , hotkeyField_(std::move(hotkeyField))
    , session_(makeActionDrafts(store))
    , page_(new orvane::SettingsPage)
    , search_(new orvane::SearchField(QStringLiteral("Поиск действий")))
    , rows_(ContentListParts::lazyRows())
    , card_(new orvane::SettingsCard(rows_, std::nullopt, QString::fromUtf8(kFooter)))
{
    setObjectName("actionsPage");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);

    search_->onChange = [this](const QString& query) { setQuery(query); };
    page_->addWidget(ContentListParts::header(
        search_, QString::fromUtf8(kNewTitle), "addAction", [this] { addAction(); }));
    card_->setObjectName("actionsCard");
    page_->addWidget(card_);
    showRows();

    // The editor passes each edit to session_.draft, and update passes a draft to setAction, which
    // does not report back, so the two cannot chase each other. canSave is constant: the page
    // itself sets no condition on a draft, and a refusal can come only from the store through
    // saveDraft's result.
    editing_ = std::make_unique<ContentEditing<AIAction, ActionEditor>>(this, session_,
        ContentEditing<AIAction, ActionEditor>::Hooks{
            .makeEditor =
                [this](const AIAction& draft, EditorSheet::Buttons buttons) {
                    // The editor receives its own copy of models_, while the hotkey maker is used
                    // only during construction.
                    return new ActionEditor(
                        draft, models_, hotkeyField_,
                        [this](const AIAction& edited) { session_.draft.set(edited); }, std::move(buttons),
                        session_.isDirty(), this);
                },
            .update = [](ActionEditor& editor, const AIAction& draft) { editor.setAction(draft); },
            .save = [this](const AIAction& draft) { return saveDraft(draft); },
            .canSave = [] { return true; },
            .name = [](const AIAction& action) { return action.title; },
            .stored = [this](const std::string& id) { return store_.action(id); },
            .remove = [this](const std::string& id) { store_.remove(id); },
            .deleteTitle = "Удалить действие «",
            .deleteMessage = QStringLiteral("Его горячие клавиши тоже удалятся."),
        });
    // Subscribed last because the handler uses editing_, which has to exist before the first
    // change arrives.
    subscriptions_.push_back(store_.all.subscribe([this](const auto&) {
        showRows();
        editing_->storedChanged();
    }));
}

// Ends the subscription before anything else is torn down, so that a store change cannot call a
// handler that uses the rows and editing_ while they are going away.
ActionsPage::~ActionsPage() { subscriptions_.clear(); }

ActionEditor* ActionsPage::editor() const { return editing_->editor(); }

QMessageBox* ActionsPage::saveQuestion() const { return editing_->saveQuestion(); }

QMessageBox* ActionsPage::deleteQuestion() const { return editing_->deleteQuestion(); }

const std::optional<AIAction>& ActionsPage::pendingDelete() const { return editing_->pendingDelete(); }

// A query that is empty after trimming gives the whole list; otherwise the matches keep the
// store's order.
std::vector<AIAction> ActionsPage::visible() const
{
    const std::string_view query = trimmedQuery(query_);
    if (query.empty())
        return store_.all.get();
    std::vector<AIAction> shown;
    for (const AIAction& action : store_.all.get())
        if (containsIgnoringCase(action.title, query))
            shown.push_back(action);
    return shown;
}

// Serves both the field's onChange and callers in code. Comparing the texts first stops a round
// trip from the field back into itself and leaves the cursor alone while the user types.
void ActionsPage::setQuery(const QString& query)
{
    query_ = query.toStdString();
    if (search_->text() != query)
        search_->setText(query);
    showRows();
}

void ActionsPage::addAction()
{
    // Takes the highest sortOrder rather than the last element's: orders 1, 5, 3 give the new
    // action 6, and an empty store gives 1.
    int64_t last = 0;
    const auto& all = store_.all.get();
    if (!all.empty())
        last = std::max_element(all.begin(), all.end(), [](const AIAction& a, const AIAction& b) {
            return a.sortOrder < b.sortOrder;
        })->sortOrder;
    AIAction action;
    action.id = base::newUUID();
    action.title = kNewTitle;
    action.icon = kNewIcon;
    // The starter text ends with the variable for the selection or clipboard, so the new prompt
    // already refers to the user's text.
    action.prompt = kNewPrompt + token(PromptVariable::selectionOrClipboard);
    action.mode = ResultMode::auto_;
    action.model = std::nullopt;
    action.isEnabled = true;
    action.sortOrder = last + 1;
    action.keepFormatting = false;
    // Stored before any edit: cancelling the editor keeps it. A refused save opens nothing.
    store_.save(action);
    open(action.id);
}

// Works on positions in the store's full order, not in the filtered list. Dropping an action on
// itself or naming an unknown id changes nothing and returns false.
bool ActionsPage::move(const std::string& dragged, const std::string& target)
{
    if (dragged == target)
        return false;
    const auto& all = store_.all.get();
    auto position = [&all](const std::string& id) -> std::optional<size_t> {
        auto found = std::find_if(all.begin(), all.end(), [&](const AIAction& a) { return a.id == id; });
        if (found == all.end())
            return std::nullopt;
        return size_t(found - all.begin());
    };
    // The destination is counted before the dragged action is taken out, hence the extra one when
    // moving down. In A B C D, A dropped on C has from 0 and to 2, so it goes to 3 and gives B C A
    // D; D dropped on B has from 3 and to 1, and gives A D B C.
    const auto from = position(dragged);
    const auto to = position(target);
    if (!from || !to)
        return false;
    // The dragged action takes the target's place whichever way it travels.
    store_.move({*from}, *from < *to ? *to + 1 : *to);
    return true;
}

bool ActionsPage::drop(const QString& text, const std::string& target)
{
    // Even blanks count: the list shown is not the whole order then.
    if (!query_.empty() || text.isEmpty())
        return false;
    // Dropped text can come from another program, so it must first read as a UUID. Normalizing it
    // matters because move compares ids exactly; a well-formed id that no action has is refused
    // there.
    const auto id = base::normalizedUUID(text.toStdString());
    return id && move(*id, target);
}

void ActionsPage::reveal(const std::string& title)
{
    // Searches the rows now listed, so with equal titles the first one wins. A title not among
    // them, such as that of the add button, is left to the page.
    auto at = std::ranges::find(shown_, title, &AIAction::title);
    if (at == shown_.end()) {
        page_->reveal(QString::fromStdString(title));
        return;
    }
    // The index is captured by value and turned into a widget only inside the callback, because
    // the row may not have been made yet.
    page_->showAndMark([this, index = int(at - shown_.begin())] { return rows_->bringIntoView(index); });
}

void ActionsPage::open(const std::optional<std::string>& id) { session_.openDirectly(id); }

void ActionsPage::askToDelete(const AIAction& action) { editing_->askToDelete(action); }

// Opening and duplicating need only the id and so act on what the store holds when chosen.
// Deleting carries a copy of the action, which askToDelete takes whole. The menu belongs to
// parent.
QMenu* ActionsPage::rowMenu(const AIAction& action, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Изменить…"), this, [this, id = action.id] { open(id); });
    menu->addAction(QStringLiteral("Дублировать"), this, [this, id = action.id] { store_.duplicate(id); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Удалить…"), this, [this, action] { askToDelete(action); });
    return menu;
}

std::vector<ActionRow*> ActionsPage::rows() const
{
    std::vector<ActionRow*> rows;
    // The cast holds because makeRow is the only source of rows for rows_ and returns an ActionRow
    // each time.
    for (QWidget* row : rows_->madeRows())
        rows.push_back(static_cast<ActionRow*>(row));
    return rows;
}

// If the action was opened with sortOrder 2 and has since been moved to 5, the copy is saved with
// 5. An action the store does not have keeps the draft's own order.
bool ActionsPage::saveDraft(const AIAction& draft)
{
    AIAction copy = draft;
    // The stored place wins: a move while the sheet was open is no edit.
    if (auto stored = store_.action(draft.id))
        copy.sortOrder = stored->sortOrder;
    const bool saved = store_.save(copy);
    // The draft takes over the adjusted order too; otherwise it would still differ from the stored
    // action after a save. This happens whether or not the store accepted it, and the result tells
    // the caller which.
    session_.draft.set(copy);
    return saved;
}

void ActionsPage::showRows()
{
    // Must come before setRows, whose callbacks read shown_ by index, possibly much later as rows
    // scroll into view. The second callback identifies a row by its action's id, which stays the
    // same when its position changes.
    shown_ = visible();
    rows_->setRows(
        int(shown_.size()), [this](int index) { return makeRow(shown_[size_t(index)]); },
        [this](int index) { return QString::fromStdString(shown_[size_t(index)].id); });
}

QWidget* ActionsPage::makeRow(const AIAction& action)
{
    // Copied because action refers to an element of shown_, which the next showRows replaces,
    // while the row's callbacks may outlast it. The menu's lambda copies the whole action for the
    // same reason.
    const std::string id = action.id;
    auto* row = new ActionRow(
        action, store_, hotkeyField_, [this, id] { open(id); },
        [this, id](const QString& text) { return drop(text, id); });
    ContentListParts::attachMenu(row, [this, action](QWidget* parent) { return rowMenu(action, parent); });
    return row;
}

} // namespace lexora
