/*
 * Builds the save and delete questions as message boxes that open without blocking and report
 * through a callback. The callback hangs on the box's finished signal, so every way of closing
 * ends in one place, and withdrawing a box means cutting that signal first. Each box deletes
 * itself on closing, so a caller that keeps the pointer needs one that notices deletion.
 */
#include "app/settings/EditorQuestions.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace lexora::EditorQuestions {
namespace {

QMessageBox* box(QWidget* parent, const QString& title)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setText(title);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace

QMessageBox* askToSave(
    QWidget* parent, const QString& title, bool offerSave, std::function<void(Answer)> reply)
{
    QMessageBox* question = box(parent, title);
    question->setObjectName("saveQuestion");
    QPushButton* save
        = offerSave ? question->addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole) : nullptr;
    QPushButton* discard = question->addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = question->addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Return saves when saving is offered and otherwise cancels, so it never discards edits.
    question->setDefaultButton(save ? save : cancel);
    question->setEscapeButton(cancel);
    QObject::connect(question, &QMessageBox::finished, question, [question, save, discard, reply] {
        // The null check matters when saving is not offered: `save` is null then, and a missing
        // clicked button would compare equal to it and be answered as save instead of cancel.
        QAbstractButton* clicked = question->clickedButton();
        reply(clicked && clicked == save        ? Answer::save
                : clicked && clicked == discard ? Answer::discard
                                                : Answer::cancel);
    });
    question->open();
    return question;
}

QMessageBox* askToDelete(
    QWidget* parent, const QString& title, std::optional<QString> message, std::function<void(bool)> reply)
{
    QMessageBox* question = box(parent, title);
    question->setObjectName("deleteQuestion");
    if (message)
        question->setInformativeText(*message);
    QPushButton* remove = question->addButton(QStringLiteral("Удалить"), QMessageBox::DestructiveRole);
    QPushButton* cancel = question->addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Return and Escape both keep the item; deleting takes a deliberate choice.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    QObject::connect(question, &QMessageBox::finished, question,
        [question, remove, reply] { reply(question->clickedButton() == remove); });
    question->open();
    return question;
}

void withdraw(QMessageBox* box)
{
    if (!box)
        return;
    // Must come before close, which emits finished and would otherwise send the caller a cancel.
    QObject::disconnect(box, &QMessageBox::finished, box, nullptr);
    box->close();
}

QAbstractButton* button(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* candidate : box->buttons())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

} // namespace lexora::EditorQuestions
