#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace orvane {

// The bar at the foot of an editor sheet: the caller's leading content, the unsaved-changes note
// while dirty, "Отмена" (Escape) and "Сохранить" (Ctrl+S, only while saving is possible).
class SheetBar : public QWidget {
public:
    SheetBar(bool isDirty, bool canSave, std::function<void()> cancel, std::function<void()> save,
        QWidget* leading = nullptr, QWidget* parent = nullptr);

    void setDirty(bool dirty);
    void setCanSave(bool canSave);
    QLabel* dirtyNote() const { return note_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* note_;
    QPushButton* cancel_;
    QPushButton* save_;
};

} // namespace orvane
