#pragma once

#include "app/settings/DraftSession.h"
#include "app/settings/EditorQuestions.h"
#include "app/settings/EditorSheet.h"

#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lexora {

// The editing half of a content page: the sheet that shows the session's draft, the save
// question while a request is parked, and the delete confirmation. The sheet closes only when
// a save succeeded; a refused one leaves it open with its note. Main thread.
template <class T, class Editor> class ContentEditing {
public:
    struct Hooks {
        // A new sheet for the draft, with the bar's buttons.
        std::function<Editor*(const T& draft, EditorSheet::Buttons buttons)> makeEditor;
        // Shows a changed draft in the open sheet.
        std::function<void(Editor& editor, const T& draft)> update;
        // Stores the draft; whether it was stored.
        std::function<bool(const T& draft)> save;
        // Whether the save question offers "Сохранить".
        std::function<bool()> canSave;
        // The name quoted by the questions: an action's title, a snippet's keyword.
        std::function<std::string(const T& item)> name;
        // The stored item of an id, or nullopt.
        std::function<std::optional<T>(const std::string& id)> stored;
        // Deletes the stored item.
        std::function<void(const std::string& id)> remove;
        const char* deleteTitle;
        std::optional<QString> deleteMessage;
    };

    ContentEditing(QWidget* page, DraftSession<T>& session, Hooks hooks)
        : page_(page)
        , session_(session)
        , hooks_(std::move(hooks))
    {
        subscriptions_.push_back(session_.draft.subscribe([this](const auto&) { showEditor(); }));
        subscriptions_.push_back(
            session_.pendingSelection.subscribe([this](const auto&) { showSaveQuestion(); }));
    }
    ~ContentEditing()
    {
        subscriptions_.clear();
        EditorQuestions::withdraw(saveQuestion_);
        EditorQuestions::withdraw(deleteQuestion_);
        delete editor_.data();
    }
    ContentEditing(const ContentEditing&) = delete;
    ContentEditing& operator=(const ContentEditing&) = delete;

    Editor* editor() const { return editor_.data(); }
    QMessageBox* saveQuestion() const { return saveQuestion_.data(); }
    QMessageBox* deleteQuestion() const { return deleteQuestion_.data(); }
    const std::optional<T>& pendingDelete() const { return pendingDelete_; }

    // After the stored list changed: the draft may have become clean, or its name taken.
    void storedChanged()
    {
        if (editor_ && session_.draft.get())
            hooks_.update(*editor_, *session_.draft.get());
        if (editor_)
            editor_->setDirty(session_.isDirty());
    }

    void askToDelete(const T& item)
    {
        pendingDelete_ = item;
        EditorQuestions::withdraw(deleteQuestion_);
        deleteQuestion_ = EditorQuestions::askToDelete(over(), quoted(hooks_.deleteTitle, hooks_.name(item)),
            hooks_.deleteMessage, [this](bool confirmed) {
                deleteQuestion_ = nullptr;
                if (confirmed)
                    confirmDelete();
                else
                    pendingDelete_.reset();
            });
    }

private:
    static QString quoted(const char* before, const std::string& name)
    {
        return QString::fromUtf8(before) + QString::fromStdString(name) + QStringLiteral("»?");
    }
    QWidget* over() const { return editor_ ? static_cast<QWidget*>(editor_.data()) : page_; }

    void saveFailed()
    {
        if (editor_) {
            editor_->setSaveFailed(true);
            editor_->refuseClose();
        }
    }

    void confirmDelete()
    {
        if (pendingDelete_) {
            const std::string id = pendingDelete_->id;
            // The open sheet goes without the save question: its item is going.
            if (session_.selectedID.get() == id)
                session_.close();
            hooks_.remove(id);
        }
        pendingDelete_.reset();
    }

    void showEditor()
    {
        const auto& draft = session_.draft.get();
        // Another item gets a sheet of its own: the old one's hotkey field is bound to its id.
        if (!draft || (shown_ && shown_->id != draft->id)) {
            if (Editor* closing = editor_.data()) {
                editor_ = nullptr;
                closing->dismiss();
                closing->deleteLater();
            }
        }
        if (!draft)
            return;
        shown_ = *draft;
        if (editor_) {
            hooks_.update(*editor_, *draft);
            editor_->setDirty(session_.isDirty());
            return;
        }
        editor_ = hooks_.makeEditor(*draft,
            {.save =
                    [this] {
                        if (editor_)
                            editor_->setSaveFailed(false);
                        if (!session_.saveAndClose(hooks_.save))
                            saveFailed();
                    },
                .cancel = [this] { session_.request(std::nullopt); },
                .remove =
                    [this] {
                        // The stored name is the one asked about, not an unsaved change.
                        const auto stored = hooks_.stored(shown_->id);
                        askToDelete(stored ? *stored : *shown_);
                    }});
        editor_->setWindowTitle(QString::fromStdString(hooks_.name(*draft)));
        editor_->open();
    }

    void showSaveQuestion()
    {
        if (!session_.isAskingToSave()) {
            EditorQuestions::withdraw(saveQuestion_);
            saveQuestion_ = nullptr;
            return;
        }
        if (saveQuestion_)
            return;
        const auto& draft = session_.draft.get();
        saveQuestion_ = EditorQuestions::askToSave(over(),
            quoted("Сохранить изменения в «", draft ? hooks_.name(*draft) : std::string()), hooks_.canSave(),
            [this](EditorQuestions::Answer answer) {
                saveQuestion_ = nullptr;
                switch (answer) {
                case EditorQuestions::Answer::save:
                    if (!session_.answerSave(hooks_.save))
                        saveFailed();
                    break;
                case EditorQuestions::Answer::discard:
                    session_.answerDiscard();
                    break;
                case EditorQuestions::Answer::cancel:
                    session_.setAskingToSave(false);
                    if (editor_)
                        editor_->refuseClose();
                    break;
                }
            });
    }

    QWidget* page_;
    DraftSession<T>& session_;
    Hooks hooks_;
    std::optional<T> shown_;
    std::optional<T> pendingDelete_;
    QPointer<Editor> editor_;
    QPointer<QMessageBox> saveQuestion_;
    QPointer<QMessageBox> deleteQuestion_;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
