#pragma once

#include <QFrame>

#include <functional>
#include <string>

class QToolButton;

namespace lexora {

// One hotkey of a field: its text, a warning when another program holds it, and a remove
// button shown while the pointer is over the chip.
class HotkeyChip : public QFrame {
    Q_OBJECT
public:
    static constexpr const char* kTakenTooltip = "Занято другой программой — не сработает";

    HotkeyChip(
        const std::string& title, bool isFailed, std::function<void()> remove, QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRemoveButton();

    QToolButton* removeButton_;
    bool hovered_ = false;
};

} // namespace lexora
