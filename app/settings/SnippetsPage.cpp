/*
 * Lists the store's snippets and runs the editing of one at a time. `showRows` filters the store
 * into `shown_`, and rows are made from it by index on demand. Opening a row puts its snippet into
 * the session's draft, for which `editing_` makes the editor; edits go into that draft, and saving
 * passes through `saveDraft` to the store. Each change the store announces rebuilds the list first
 * and then lets `editing_` check its draft against the new contents.
 */
#include "app/settings/SnippetsPage.h"

#include "app/settings/ContentDrafts.h"
#include "app/settings/ContentEditing.h"
#include "app/settings/ContentListParts.h"
#include "app/settings/ContentSearch.h"
#include "app/settings/SnippetEditor.h"
#include "app/settings/SnippetRow.h"
#include "app/settings/TemplateEditor.h"
#include "app/stores/SnippetsStore.h"
#include "base/Json.h"
#include "base/TextTrim.h"
#include "kit/settings_ui/LazyRows.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsPage.h"

#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace lexora {
namespace {

constexpr auto kFooter
    = "Сниппет — короткое слово, которое само разворачивается в текст: набираешь «;адрес» — "
      "появляется полный адрес. Нажми на сниппет, чтобы изменить.";

} // namespace

SnippetsPage::SnippetsPage(SnippetsStore& store, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , session_(makeSnippetDrafts(store))
    , page_(new orvane::SettingsPage)
    , search_(new orvane::SearchField(QStringLiteral("Поиск сниппетов")))
    , rows_(ContentListParts::lazyRows())
    , card_(new orvane::SettingsCard(rows_, std::nullopt, QString::fromUtf8(kFooter)))
{
    setObjectName("snippetsPage");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    search_->onChange = [this](const QString& query) { setQuery(query); };
    page_->addWidget(ContentListParts::header(
        search_, QStringLiteral("Новый сниппет"), "addSnippet", [this] { addSnippet(); }));
    card_->setObjectName("snippetsCard");
    page_->addWidget(card_);
    // Safe to call before `editing_` exists, because it uses only the store, the query and the
    // rows.
    showRows();

    editing_ = std::make_unique<ContentEditing<Snippet, SnippetEditor>>(this, session_,
        ContentEditing<Snippet, SnippetEditor>::Hooks{
            .makeEditor =
                [this](const Snippet& draft, EditorSheet::Buttons buttons) {
                    // Each edit replaces the whole draft in the session, not the stored snippet.
                    return new SnippetEditor(
                        draft, keywordTaken(), [this](const Snippet& edited) { session_.draft.set(edited); },
                        std::move(buttons), session_.isDirty(), this);
                },
            .update = [this](SnippetEditor& editor,
                          const Snippet& draft) { editor.setSnippet(draft, keywordTaken()); },
            .save = [this](const Snippet& draft) { return saveDraft(draft); },
            .canSave = [this] { return canSaveDraft(); },
            .name = [](const Snippet& snippet) { return snippet.keyword; },
            .stored = [this](const std::string& id) -> std::optional<Snippet> {
                // Looks the snippet up afresh and returns a copy, so the result stays valid when
                // the store's list changes; nullopt means it is no longer stored.
                for (const Snippet& snippet : store_.all.get())
                    if (snippet.id == id)
                        return snippet;
                return std::nullopt;
            },
            .remove = [this](const std::string& id) { store_.remove(id); },
            .deleteTitle = "Удалить сниппет «",
            .deleteMessage = std::nullopt,
        });
    // Subscribed last, since the callback uses `editing_`.
    subscriptions_.push_back(store_.all.subscribe([this](const auto&) {
        showRows();
        // Another snippet's keyword may have become free or taken.
        editing_->storedChanged();
    }));
}

// The callbacks capture `this`, so they are dropped before any member is destroyed.
SnippetsPage::~SnippetsPage() { subscriptions_.clear(); }

SnippetEditor* SnippetsPage::editor() const { return editing_->editor(); }

QMessageBox* SnippetsPage::saveQuestion() const { return editing_->saveQuestion(); }

QMessageBox* SnippetsPage::deleteQuestion() const { return editing_->deleteQuestion(); }

const std::optional<Snippet>& SnippetsPage::pendingDelete() const { return editing_->pendingDelete(); }

std::vector<Snippet> SnippetsPage::visible() const
{
    // The query is trimmed here and kept as typed in `query_`, so a query of blanks alone shows
    // everything.
    const std::string_view query = trimmedQuery(query_);
    if (query.empty())
        return store_.all.get();
    std::vector<Snippet> shown;
    for (const Snippet& snippet : store_.all.get())
        if (containsIgnoringCase(snippet.keyword, query) || containsIgnoringCase(snippet.text, query))
            shown.push_back(snippet);
    return shown;
}

void SnippetsPage::setQuery(const QString& query)
{
    // Stored before the field is touched: `setText` may report the change back into this method,
    // and the comparison then finds equal texts and ends the recursion.
    query_ = query.toStdString();
    if (search_->text() != query)
        search_->setText(query);
    showRows();
}

void SnippetsPage::addSnippet()
{
    // Numbering starts one past the count: with three snippets stored, the first try ends in 4,
    // and if that is taken, in 5. The lambda holds `n` by reference, so every test and the final
    // keyword use the current number.
    size_t n = store_.all.get().size() + 1;
    auto keyword = [&n] { return kNewKeyword + std::to_string(n); };
    while (store_.isKeywordTaken(keyword(), std::nullopt))
        ++n;
    const Snippet snippet{base::newUUID(), keyword(), kNewText, true};
    // In effect before any edit: cancelling the editor keeps it. A refused save opens nothing.
    store_.save(snippet);
    open(snippet.id);
    // The stand-in text is there to be replaced: what the user types or pastes first takes its place.
    if (SnippetEditor* made = editor()) {
        made->textEditor()->textView()->selectAll();
        made->textEditor()->textView()->setFocus(Qt::OtherFocusReason);
    }
}

void SnippetsPage::reveal(const std::string& keyword)
{
    // Searches only the rows now shown. A snippet hidden by the query is not found here, and the
    // keyword goes to the page's own search instead.
    auto at = std::ranges::find(shown_, keyword, &Snippet::keyword);
    if (at == shown_.end()) {
        page_->reveal(QString::fromStdString(keyword));
        return;
    }
    // The position in `shown_` is also the row number, because `showRows` sets both together.
    page_->showAndMark([this, index = int(at - shown_.begin())] { return rows_->bringIntoView(index); });
}

void SnippetsPage::open(const std::optional<std::string>& id) { session_.openDirectly(id); }

bool SnippetsPage::keywordTaken() const
{
    const auto& draft = session_.draft.get();
    // The draft's own id is exempt, so a snippet may keep its keyword. Without a draft nothing is
    // taken.
    return draft && store_.isKeywordTaken(draft->keyword, draft->id);
}

bool SnippetsPage::canSaveDraft() const
{
    const auto& draft = session_.draft.get();
    // A keyword of spaces alone counts as blank. Without a draft the answer is false.
    return draft && !base::trimmedSpaces(draft->keyword).empty() && !keywordTaken();
}

// The test reads the session's draft, not the argument, so callers must pass the draft that is in
// the session.
bool SnippetsPage::saveDraft(const Snippet& draft)
{
    // The keyword is stored as typed; only the tests trim it.
    return canSaveDraft() && store_.save(draft);
}

void SnippetsPage::askToDelete(const Snippet& snippet) { editing_->askToDelete(snippet); }

QMenu* SnippetsPage::rowMenu(const Snippet& snippet, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The actions run after this method has returned, so they hold copies and not the reference.
    menu->addAction(QStringLiteral("Изменить…"), this, [this, id = snippet.id] { open(id); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Удалить…"), this, [this, snippet] { askToDelete(snippet); });
    return menu;
}

std::vector<SnippetRow*> SnippetsPage::rows() const
{
    std::vector<SnippetRow*> rows;
    // The cast holds because `makeRow` is the sole maker of these rows and returns a `SnippetRow`.
    for (QWidget* row : rows_->madeRows())
        rows.push_back(static_cast<SnippetRow*>(row));
    return rows;
}

void SnippetsPage::showRows()
{
    // Replaced before `setRows`, whose callbacks read `shown_` by index, also later as rows come
    // into view. Changing `shown_` alone would make them build the wrong rows or read past its
    // end.
    shown_ = visible();
    rows_->setRows(
        int(shown_.size()), [this](int index) { return makeRow(shown_[size_t(index)]); },
        [this](int index) { return QString::fromStdString(shown_[size_t(index)].id); });
}

QWidget* SnippetsPage::makeRow(const Snippet& snippet)
{
    // The callbacks keep the id and a copy of the snippet, since `shown_` may be replaced while
    // the row lives.
    auto* row = new SnippetRow(snippet, store_, [this, id = snippet.id] { open(id); });
    ContentListParts::attachMenu(row, [this, snippet](QWidget* parent) { return rowMenu(snippet, parent); });
    return row;
}

} // namespace lexora
