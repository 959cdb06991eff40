#pragma once

#include "base/Observable.h"
#include "core/hotkeys/HotkeyTarget.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace lexora {

class HotkeyCenter;
class HotkeyRecorder;
class HotkeysStore;

// The hotkeys of one target as chips, the recording in progress or an add button, and the
// recorder's message for this target. All its effects go through the store and the recorder.
class HotkeyField : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPrompt = "Нажми сочетание… (Esc — отмена)";
    static constexpr const char* kAddName = "Добавить сочетание";
    static constexpr const char* kAddTooltip
        = "Добавить сочетание, одиночное или двойное нажатие модификатора";

    HotkeyField(HotkeyTarget target, HotkeysStore& store, HotkeyRecorder& recorder, HotkeyCenter& center,
        QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();
    // The add button names its row, as a screen reader hears it among the page's many.
    void nameAddButton();

    HotkeyTarget target_;
    HotkeysStore& store_;
    HotkeyRecorder& recorder_;
    HotkeyCenter& center_;
    QHBoxLayout* row_;
    QLabel* message_;
    QToolButton* add_ = nullptr;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
