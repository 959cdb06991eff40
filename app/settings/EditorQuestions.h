#pragma once

#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace lexora {

// The content pages' two questions, opened window-modal over `parent`. The answer comes once,
// also when the box is dismissed without a button (then as cancel).
namespace EditorQuestions {

enum class Answer { save, discard, cancel };

// "Сохранить" (only when `offerSave`), "Не сохранять", "Отмена".
QMessageBox* askToSave(
    QWidget* parent, const QString& title, bool offerSave, std::function<void(Answer)> reply);
// "Удалить" and "Отмена".
QMessageBox* askToDelete(QWidget* parent, const QString& title, std::optional<QString> message,
    std::function<void(bool confirmed)> reply);
// Closes a box without answering.
void withdraw(QMessageBox* box);
// The box's button with exactly this text, or null.
QAbstractButton* button(QMessageBox* box, const QString& text);

} // namespace EditorQuestions

} // namespace lexora
