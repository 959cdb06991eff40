#pragma once

#include "base/MainLoop.h"
#include "base/Observable.h"
#include "core/hotkeys/Hotkey.h"
#include "core/hotkeys/HotkeyTarget.h"
#include "core/hotkeys/ModifierTapDetector.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QKeyEvent;

namespace lexora {

class HotkeyCenter;
class HotkeysStore;

// The one recorder of new hotkeys, shared by every hotkey field. While it records, global
// hotkeys are paused and the application's own key and mouse events are watched; the first
// acceptable input is stored for the target. Main thread.
class HotkeyRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr auto kDoubleTapWait = std::chrono::milliseconds(400);

    struct Message {
        HotkeyTarget target;
        std::string text;
        bool operator==(const Message&) const = default;
    };

    // `tapsPermitted`: whether modifier taps can be seen at all (the input thread runs).
    HotkeyRecorder(HotkeysStore& store, HotkeyCenter& center, std::function<bool()> tapsPermitted);
    ~HotkeyRecorder() override;

    base::Observable<std::optional<HotkeyTarget>> target;
    base::Observable<std::string> live;
    base::Observable<std::optional<Message>> message;

    void start(const HotkeyTarget& target);
    // Ends a recording without storing anything; nothing when none runs.
    void stop();

    static constexpr const char* kNeedsModifierHint
        = "Нужен Ctrl, Alt или Super (или одна из клавиш F1–F20). Либо коротко нажми один модификатор (один "
          "или "
          "два раза).";
    static constexpr const char* kTapsNeedPermission
        = "Одиночные клавиши работают только с разрешением «Отслеживание клавиш».";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(const QKeyEvent& event, bool pressed);
    void modifierChanged(ModifierKey key, bool pressed, double time);
    void tapRecorded(ModifierKey key, double time, HotkeyTarget recorded);
    void finish(const Hotkey& hotkey, HotkeyTarget recorded); // by value: stopping clears `target`

    HotkeysStore& store_;
    HotkeyCenter& center_;
    std::function<bool()> tapsPermitted_;
    bool monitoring_ = false;
    ModifierTapDetector detector_;
    std::set<ModifierKey> held_;
    struct PendingTap {
        ModifierKey key;
        double time;
        std::unique_ptr<base::Timer> timer;
    };
    std::optional<PendingTap> pendingTap_;
    std::unique_ptr<base::Timer> firedTimer_;
};

} // namespace lexora
