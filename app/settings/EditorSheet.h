#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace orvane {
class SettingsPage;
class SheetBar;
} // namespace orvane

namespace lexora {

// The frame of the content editors' sheets: a settings page over the sheet bar with its
// "Удалить…" button. Escape, Ctrl+W and the window's close button are the bar's cancel, which
// may ask to save first, so the sheet goes away only when its page calls `dismiss`.
class EditorSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kSaveFailed = "Не удалось сохранить — изменения остались в редакторе.";

    struct Buttons {
        std::function<void()> save;
        std::function<void()> cancel;
        std::function<void()> remove;
    };

    void setDirty(bool dirty);
    // Shown after the store refused a save.
    void setSaveFailed(bool failed);
    void dismiss();
    // The page keeps the sheet after a request to close it: its question was cancelled or the
    // store refused the save. Whoever waits for the sheet to close (a quit) gives up.
    void refuseClose() { Q_EMIT closeRefused(); }

Q_SIGNALS:
    void closeRefused();

public:

    orvane::SheetBar* bar() const { return bar_; }
    QPushButton* deleteButton() const { return delete_; }
    QLabel* failureLine() const { return failure_; }

protected:
    EditorSheet(QSize size, Buttons buttons, bool isDirty, bool canSave, QWidget* parent);

    orvane::SettingsPage* page() const { return page_; }
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fieldsFirst();

    std::function<void()> cancel_;
    bool dismissing_ = false;
    bool arranged_ = false;
    orvane::SettingsPage* page_;
    QLabel* failure_;
    QPushButton* delete_;
    orvane::SheetBar* bar_;
};

} // namespace lexora
