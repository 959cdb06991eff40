#pragma once

#include "app/hotkeys/Hotkeys.h"
#include "app/panel/PanelDrag.h"
#include "app/panel/PanelDragHandle.h"
#include "app/panel/PanelItemProvider.h"
#include "app/panel/PanelKeys.h"
#include "app/panel/PanelPositioning.h"
#include "app/textio/ContextCapture.h"
#include "core/context/CapturedContext.h"
#include "core/panel/PanelItem.h"

#include <chrono>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace base {
class Timer;
}
namespace platform {
class WindowFocus;
}
namespace orvane {
class Updates;
}

namespace lexora {

class ActionPanel;
class AppModel;
class PanelEngine;
class PasteBack;
class RichTextReader;
class SnapGuidesWindow;
class WindowOpener;

// The one way into the action panel: the hotkeys and the tray menu call its four entries, each
// of which captures what the user works on, prepares the model, places the window at the caret
// and gives it the keyboard. It closes the panel (Escape, a click outside the card, the window
// losing activation, before a paste) and pastes results back into the window the user came
// from. Owns the panel's window, the snap guides and the model for the life of the process.
// Main thread.
class PanelController final : public HotkeyReceivers::Panel {
public:
    // What opened the panel now on screen.
    struct Trigger {
        enum class Case { action, panel, emoji, lastResult };
        Case kind = Case::panel;
        std::string actionID; // for `action`

        static Trigger action(std::string id) { return {Case::action, std::move(id)}; }
        static Trigger panel() { return {Case::panel, {}}; }
        static Trigger emoji() { return {Case::emoji, {}}; }
        static Trigger lastResult() { return {Case::lastResult, {}}; }
        bool operator==(const Trigger&) const = default;
    };

    // The desktop the controller works on; `desktop()` gives the real one, tests their own.
    struct Environment {
        WindowOpener* opener = nullptr;
        // Notes and brings back the window the user came from; none: pastes go to whatever is
        // active after the delay.
        platform::WindowFocus* focus = nullptr;
        // Called once accessibility was found working for the opening. `done` gets what the panel
        // opens on, and what is left to read once it shows, or none.
        std::function<void(
            bool preferCopy, std::function<void(CapturedContext, ContextCapture::CaptureRest)> done)>
            capture;
        // The front application, the clipboard and the caret, with no text.
        std::function<CapturedContext()> anchorOnly;
        std::function<bool()> accessibilityGranted;
        // Whether Ctrl is down right now, on the keyboard rather than in an event.
        std::function<bool()> commandDown;
        std::function<std::vector<PanelScreen>()> screens;
        std::function<base::Point()> mouseLocation;
        std::function<bool()> compositing;
        std::function<void()> refreshBrowsers = [] {};
        // Tells the updater the application is idle again.
        std::function<void()> appBecameIdle = [] {};
    };
    static Environment desktop(WindowOpener& opener, platform::WindowFocus* focus);

    // The wait between closing an open panel and opening it for another trigger, and before a
    // paste.
    static constexpr auto kReopenDelay = std::chrono::milliseconds(60);

    PanelController(AppModel& app, std::shared_ptr<const RichTextReader> reader, Environment environment,
        std::function<std::vector<PanelItem>(const CapturedContext&, AppModel&)> items = {});
    ~PanelController() override;
    PanelController(const PanelController&) = delete;
    PanelController& operator=(const PanelController&) = delete;
    // The program's panel on this desktop, with its views, holding a due update back while it is
    // on screen; its layout row converts through `convertLayout`.
    static std::unique_ptr<PanelController> makeStandard(
        AppModel& app, WindowOpener& opener, orvane::Updates& updates, SelectionConverter convertLayout);

    void showPanel() override;
    void showEmoji() override;
    void showLastResult();
    // An id no stored action has does nothing.
    void runDirect(const std::string& actionID) override;
    // Safe when already hidden.
    void hide();

    // While the panel is on screen the updater holds a due update back.
    bool isBusy() const;
    void reportBusyTo(orvane::Updates& updates);

    // The views; the panel's window hosts them.
    void setContent(QWidget* content);
    // What the views' drag handles call.
    PanelDragAction dragAction();

    PanelEngine& model() { return *model_; }
    ActionPanel& panel() { return *panel_; }
    SnapGuidesWindow& guides() { return *guides_; }
    const std::optional<Trigger>& openTrigger() const { return openTrigger_; }
    bool isCapturing() const { return isCapturing_; }

private:
    using Prepare = std::function<void(const CapturedContext&)>;
    class KeyMonitor;
    class FirstFrameWatch;

    void present(Trigger trigger, bool captureText, bool preferCopy, Prepare prepare);
    void proceed(Trigger trigger, bool captureText, bool preferCopy, Prepare prepare);
    void captured(
        Trigger trigger, const Prepare& prepare, CapturedContext context, ContextCapture::CaptureRest rest);
    // Once the panel has drawn its first frame: the rest of the capture and the search's
    // preparation.
    void watchFirstFrame();
    void pasteAndClose(const std::string& text, const std::optional<std::string>& html);
    void position(const std::optional<base::Rect>& anchor);
    void installKeyMonitor();
    void removeKeyMonitor();
    void closeByKey();
    void dragChanged();
    void dragEnded();

    AppModel& app_;
    // The window focus `makeStandard()` made; the environment points at it.
    std::unique_ptr<platform::WindowFocus> ownFocus_;
    Environment environment_;
    std::unique_ptr<PasteBack> pasteBack_;
    std::unique_ptr<SnapGuidesWindow> guides_;
    std::unique_ptr<PanelEngine> model_;
    std::unique_ptr<ActionPanel> panel_;
    std::unique_ptr<KeyMonitor> keyMonitor_;
    bool isCapturing_ = false;
    bool hiding_ = false;
    // While the key monitor acts on a key: a close it causes is a close by key.
    bool keyHandling_ = false;
    PanelDrag drag_;
    std::optional<Trigger> openTrigger_;
    std::unique_ptr<base::Timer> reopenWait_;
    std::unique_ptr<FirstFrameWatch> firstFrameWatch_;
    // Cleared when the controller goes, so that late captures and handed-out closures find nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
