/*
 * Takes the entry points through one path: present() first closes a panel that is open, proceed()
 * checks accessibility and captures the context, captured() prepares the model, places the window
 * and shows it, and the work left over runs after the first frame. The ways of closing all go
 * through hide(). isCapturing_ lets one opening run at a time, from the capture or the reopen wait
 * until the panel is shown. Callbacks given to the model, the panel and the updater hold a weak
 * pointer to alive_ and leave the controller alone once it is gone.
 */
#include "app/panel/PanelController.h"

#include "app/panel/ActionPanel.h"
#include "app/panel/BrowserList.h"
#include "app/panel/PanelEngine.h"
#include "app/panel/PanelProviders.h"
#include "app/panel/PanelRootView.h"
#include "app/panel/PasteBack.h"
#include "app/panel/SnapGuidesWindow.h"
#include "app/runtime/AppModel.h"
#include "app/runtime/WindowOpener.h"
#include "app/textio/Clipboard.h"
#include "app/textio/ContextCapture.h"
#include "app/textio/RichTextDocuments.h"
#include "base/MainLoop.h"
#include "kit/system/FloatingPanel.h"
#include "kit/system/SystemPermission.h"
#include "kit/updates/Updates.h"
#include "platform/qt/Screens.h"
#include "platform/windows/X11WindowFocus.h"
#include "platform/x11/X11Connection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

namespace lexora {
namespace {

// The alignment haptic of other desktops; Linux has no such feedback, so this stands in for it.
void performAlignmentFeedback() { }

} // namespace

// The panel's keys, seen by its window before any view: a press the panel acts on never
// reaches the focused field.
class PanelController::KeyMonitor final : public QObject {
public:
    explicit KeyMonitor(PanelController& controller)
        : controller_(controller)
    {
    }

protected:
    // Returning true ends the event here, false lets it go on towards the focused field. Presses
    // and releases both update the held Command state, but only a press that PanelKeys::press()
    // can translate is offered to the model.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        // An open menu (the tray's, a row's) holds the keyboard: Qt passes it the keys X reports on
        // this window, once we let them by.
        if (!controller_.panel_->isKeyWindow() || QApplication::activePopupWidget())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        controller_.model_->setCommandHeld(PanelKeys::commandHeld(*key));
        if (event->type() != QEvent::KeyPress)
            return false;
        std::optional<PanelKeyPress> press = PanelKeys::press(*key);
        if (!press)
            return false;
        // Whatever a key closes (Escape, Return on a copy row, Ctrl+C on an answer) gives the
        // keyboard back. Closing removes this monitor, so only the controller is touched after.
        PanelController& controller = controller_;
        // While this flag is set, a close asked for through the model also takes closeByKey(), so
        // the keyboard goes back whichever way the key's handler closes the panel.
        controller.keyHandling_ = true;
        bool handled
            = PanelKeys::handle(*controller.model_, *press, [&controller] { controller.closeByKey(); });
        controller.keyHandling_ = false;
        return handled;
    }

private:
    PanelController& controller_;
};

// Both pointers are only borrowed and have to stay valid for as long as the environment is used.
PanelController::Environment PanelController::desktop(WindowOpener& opener, platform::WindowFocus* focus)
{
    Environment environment;
    environment.opener = &opener;
    environment.focus = focus;
    // The controller asked whether accessibility works for this opening already.
    environment.capture
        = [](bool preferCopy, std::function<void(CapturedContext, ContextCapture::CaptureRest)> done) {
              ContextCapture::captureFirst(preferCopy, true, std::move(done));
          };
    environment.anchorOnly = [] { return ContextCapture::anchorOnly(); };
    environment.accessibilityGranted = [] { return orvane::SystemPermission::accessibility.isGranted(); };
    environment.commandDown
        = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    environment.screens = [] {
        std::vector<PanelScreen> screens;
        for (const platform::ScreenInfo& screen : platform::screens())
            screens.push_back({screen.frame, screen.visibleFrame});
        return screens;
    };
    environment.mouseLocation = [] { return platform::mouseLocation(); };
    environment.compositing = [] { return orvane::FloatingPanel::compositing(); };
    environment.refreshBrowsers = [] { BrowserList::refreshIfStale(); };
    return environment;
}

std::unique_ptr<PanelController> PanelController::makeStandard(
    AppModel& app, WindowOpener& opener, orvane::Updates& updates, SelectionConverter convertLayout)
{
    std::unique_ptr<platform::WindowFocus> focus;
    // Without an X11 display there is no focus backend, the controller makes no PasteBack, and
    // pasteAndClose() takes its timed path.
    if (Display* display = platform::sharedX11Display())
        focus = std::make_unique<platform::X11WindowFocus>(display);
    auto controller = std::make_unique<PanelController>(app, std::make_shared<RichTextDocuments>(),
        desktop(opener, focus.get()),
        [convertLayout = std::move(convertLayout)](const CapturedContext& capture, AppModel& model) {
            return PanelProviders::items(capture, model, convertLayout);
        });
    // The environment already holds the raw pointer. Moving the owner leaves the backend at the
    // same address and hands its lifetime to the controller.
    controller->ownFocus_ = std::move(focus);
    auto* root = new PanelRootView(controller->model());
    controller->setContent(root);
    root->setDragAction(controller->dragAction());
    controller->reportBusyTo(updates);
    return controller;
}

PanelController::PanelController(AppModel& app, std::shared_ptr<const RichTextReader> reader,
    Environment environment, std::function<std::vector<PanelItem>(const CapturedContext&, AppModel&)> items)
    : app_(app)
    , environment_(std::move(environment))
    , guides_(std::make_unique<SnapGuidesWindow>())
    , model_(
          std::make_unique<PanelEngine>(app, std::move(reader), PanelEngine::sharedRates(), std::move(items)))
    , panel_(std::make_unique<ActionPanel>())
{
    // Its window is made for the desktop as it is now, not at the first opening.
    panel_->setCompositing(environment_.compositing());
    if (environment_.focus)
        pasteBack_ = std::make_unique<PasteBack>(*environment_.focus);
    std::weak_ptr<bool> alive = alive_;
    auto hide = [this, alive] {
        if (alive.lock())
            this->hide();
    };
    auto close = [this, alive] {
        if (alive.lock())
            keyHandling_ ? closeByKey() : this->hide();
    };
    model_->close = close;
    model_->ai().close = close;
    panel_->onClickOutside = hide;
    panel_->onDeactivate = hide;
    model_->setPasteAndClose([this, alive](const std::string& text, const std::optional<std::string>& html) {
        if (alive.lock())
            pasteAndClose(text, html);
    });
    WindowOpener* opener = environment_.opener;
    // The panel hides before the settings open. The opener is captured on its own, so the settings
    // open even if the controller is gone by then.
    model_->openSettings = [this, alive, opener](std::optional<SettingsSection> section) {
        if (alive.lock())
            this->hide();
        if (opener)
            opener->showSettings(section);
    };
}

// The key monitor refers to the controller and filters the panel's window, so it is taken off
// while both still exist.
PanelController::~PanelController()
{
    *alive_ = false;
    removeKeyMonitor();
}

void PanelController::showPanel()
{
    present(Trigger::panel(), true, false,
        [this](const CapturedContext& context) { model_->prepareList(context); });
}

void PanelController::showEmoji()
{
    // The emoji screen needs no selection, so only the anchor is read and there is no rest to read
    // later.
    present(Trigger::emoji(), false, false,
        [this](const CapturedContext& context) { model_->prepareEmoji(context); });
}

void PanelController::showLastResult()
{
    present(Trigger::lastResult(), true, false, [this](const CapturedContext& context) {
        model_->prepareList(context);
        model_->showLastResult();
    });
}

// An unknown ID does nothing. The action is copied into the callback, so a change to the stored
// actions during the capture does not affect this run.
void PanelController::runDirect(const std::string& actionID)
{
    std::optional<AIAction> action = app_.actions.action(actionID);
    if (!action)
        return;
    present(Trigger::action(actionID), true, action->keepFormatting,
        [this, action = *action](const CapturedContext& context) {
            model_->prepareList(context);
            model_->runDirect(action);
        });
}

// The open panel's own trigger closes it, and another one closes it and reopens after
// kReopenDelay: with the list open, showPanel() just hides it, while showEmoji() hides it and then
// brings up the emoji screen.
void PanelController::present(Trigger trigger, bool captureText, bool preferCopy, Prepare prepare)
{
    if (isCapturing_)
        return;
    if (panel_->isVisible()) {
        // Compared before hide(), which clears openTrigger_.
        bool same = openTrigger_ == trigger;
        hide();
        if (same)
            return;
        // Held through the wait: a second entry inside it would capture alongside this one, and
        // two simulated copies at once lose the user's clipboard.
        isCapturing_ = true;
        reopenWait_ = base::mainLoop().postAfter(kReopenDelay,
            [this, trigger = std::move(trigger), captureText, preferCopy, prepare = std::move(prepare)] {
                // Cleared first, because proceed() turns back while it is set.
                isCapturing_ = false;
                proceed(trigger, captureText, preferCopy, prepare);
            });
        return;
    }
    proceed(std::move(trigger), captureText, preferCopy, std::move(prepare));
}

void PanelController::proceed(Trigger trigger, bool captureText, bool preferCopy, Prepare prepare)
{
    if (isCapturing_)
        return;
    // Without the permission no panel is shown and the settings open at the permissions section
    // instead. isCapturing_ is still false here, so a later try is not turned away.
    if (!environment_.accessibilityGranted()) {
        if (environment_.opener)
            environment_.opener->showSettings(SettingsSection::permissions);
        return;
    }
    // Stays set until the end of captured(), so the environment's capture has to call back, or
    // later openings are turned away.
    isCapturing_ = true;
    // Before the panel is shown, the window the user came from is still the active one.
    if (pasteBack_)
        pasteBack_->recordPrevious(panel_->winId());
    if (!captureText) {
        captured(std::move(trigger), prepare, environment_.anchorOnly(), nullptr);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    environment_.capture(preferCopy,
        [this, alive, trigger = std::move(trigger), prepare = std::move(prepare)](
            CapturedContext context, ContextCapture::CaptureRest rest) {
            if (alive.lock())
                captured(trigger, prepare, std::move(context), std::move(rest));
        });
}

// The order matters. The model is filled and the window placed before it is shown, so the first
// frame has the right content in the right place. The frame watch goes in before showing, or it
// could miss the first exposure, and the key monitor needs the window handle that
// watchFirstFrame() makes sure of.
void PanelController::captured(
    Trigger trigger, const Prepare& prepare, CapturedContext context, ContextCapture::CaptureRest rest)
{
    prepare(context);
    // The Command key may have gone down before the monitor was installed, for instance in the
    // shortcut that opened the panel, so its state is asked for here.
    model_->setCommandHeld(environment_.commandDown());
    openTrigger_ = std::move(trigger);
    position(context.inputAnchor);
    panel_->setCompositing(environment_.compositing());
    model_->setCaptureRest(std::move(rest));
    watchFirstFrame();
    panel_->makeKeyAndOrderFront();
    installKeyMonitor();
    isCapturing_ = false;
}

// Watches the panel's window for its first exposure: Qt paints the frame while delivering it, so
// a task posted then runs after the frame.
class PanelController::FirstFrameWatch final : public QObject {
public:
    explicit FirstFrameWatch(std::function<void()> drawn)
        : drawn_(std::move(drawn))
    {
    }

protected:
    // Qt also sends expose events when a window stops being exposed, hence the isExposed() test.
    // The exchange empties drawn_, so a later exposure posts nothing.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && drawn_ && static_cast<QWindow*>(watched)->isExposed())
            base::mainLoop().post(std::exchange(drawn_, nullptr));
        return false;
    }

private:
    std::function<void()> drawn_;
};

void PanelController::watchFirstFrame()
{
    std::weak_ptr<bool> alive = alive_;
    // Reading the rest of the capture and preparing the search wait for the frame, so that they do
    // not delay it. The openID kept here is compared with the model's when the task runs, so a
    // task left over from one opening does not act on another.
    firstFrameWatch_ = std::make_unique<FirstFrameWatch>([this, alive, openID = model_->openID()] {
        if (!alive.lock() || model_->openID() != openID)
            return;
        model_->readCaptureRest();
        model_->prepareSearch();
    });
    panel_->winId(); // the window exists before it is first shown
    panel_->windowHandle()->installEventFilter(firstFrameWatch_.get());
}

void PanelController::hide()
{
    // Ordering the window out deactivates it, which would close it again.
    if (hiding_)
        return;
    hiding_ = true;
    // A drag cut short by closing stores no spot, since only dragEnded() does that.
    drag_.cancel();
    guides_->orderOut();
    openTrigger_.reset();
    environment_.refreshBrowsers();
    // Closing stops a streaming answer.
    if (model_->ai().isStreaming())
        model_->ai().stop();
    model_->setCommandHeld(false);
    removeKeyMonitor();
    panel_->orderOut();
    // Called once the window is ordered out, so isBusy() no longer reports an open panel if the
    // updater asks now.
    environment_.appBecameIdle();
    hiding_ = false;
}

void PanelController::closeByKey()
{
    hide();
    // A click elsewhere chose where the focus goes; a key did not.
    if (pasteBack_)
        pasteBack_->refocus();
}

void PanelController::pasteAndClose(const std::string& text, const std::optional<std::string>& html)
{
    // The panel has to go first, so that the paste does not land in its own field.
    hide();
    if (pasteBack_) {
        pasteBack_->paste(text, html);
        return;
    }
    // Without a focus backend the paste goes to whatever is active once the panel is gone.
    auto wait = std::make_shared<std::unique_ptr<base::Timer>>();
    *wait = base::mainLoop().postAfter(kReopenDelay, [wait, text, html] {
        Clipboard::paste(text, html);
        // The callback itself holds the timer's handle, since no member does, and releases it here
        // once the paste is done.
        wait->reset();
    });
}

bool PanelController::isBusy() const { return panel_->isVisible(); }

// The updater is captured by reference and called from hide(), so it has to outlive the
// controller's last hide().
void PanelController::reportBusyTo(orvane::Updates& updates)
{
    std::weak_ptr<bool> alive = alive_;
    updates.isBusy = [this, alive] { return alive.lock() && isBusy(); };
    environment_.appBecameIdle = [&updates] { updates.appBecameIdle(); };
}

void PanelController::setContent(QWidget* content) { panel_->setContent(content); }

PanelDragAction PanelController::dragAction()
{
    std::weak_ptr<bool> alive = alive_;
    return {[this, alive] {
                if (alive.lock())
                    dragChanged();
            },
        [this, alive] {
            if (alive.lock())
                dragEnded();
        }};
}

void PanelController::position(const std::optional<base::Rect>& anchor)
{
    PanelPositioning::Request request{anchor, environment_.mouseLocation(), app_.settings.panelPosition.get(),
        app_.settings.panelFallback.get(), app_.settings.panelSpot.get()};
    // Positions are worked out for the card and windowFrame() turns them into the window's frame;
    // dragChanged() goes the other way with cardRect(). With no card the window keeps the frame it
    // had.
    if (std::optional<base::Rect> card = PanelPositioning::card(request, environment_.screens()))
        panel_->setFrame(PanelPositioning::windowFrame(*card));
}

void PanelController::installKeyMonitor()
{
    // An earlier monitor is removed first, so that one key press is not handled twice.
    removeKeyMonitor();
    keyMonitor_ = std::make_unique<KeyMonitor>(*this);
    panel_->windowHandle()->installEventFilter(keyMonitor_.get());
}

void PanelController::removeKeyMonitor()
{
    if (keyMonitor_ && panel_->windowHandle())
        panel_->windowHandle()->removeEventFilter(keyMonitor_.get());
    keyMonitor_.reset();
}

void PanelController::dragChanged()
{
    std::optional<PanelDrag::Step> step
        = drag_.changed(environment_.mouseLocation(), panel_->frame(), environment_.screens());
    if (!step)
        return;
    panel_->setFrame(step->windowFrame);
    guides_->show(step->snap, step->visibleFrame, PanelPositioning::cardRect(step->windowFrame));
    if (step->alignmentFeedback)
        performAlignmentFeedback();
}

void PanelController::dragEnded()
{
    // The list is taken once, so that the index found in it still fits when it is used below.
    std::vector<PanelScreen> screens = environment_.screens();
    std::optional<size_t> screen = PanelPositioning::screenOfWindow(panel_->frame(), screens);
    // A window that no screen claims falls back on the screen under the mouse. With neither, the
    // drag is cancelled and the stored spot stays as it was.
    if (!screen)
        screen = PanelPositioning::screenContaining(environment_.mouseLocation(), screens);
    guides_->orderOut();
    if (!screen) {
        drag_.cancel();
        return;
    }
    if (std::optional<PanelSpot> spot = drag_.ended(panel_->frame(), screens[*screen].visibleFrame))
        app_.settings.panelSpot.set(*spot);
}

} // namespace lexora
