/*
 * Wraps given content in a top-level window and, if it has an autosave name, keeps its frame in
 * the user defaults. make restores the stored frame or centres the window. Later moves and resizes
 * start a one-shot timer that saves once they pause, and hiding saves at once.
 */
#include "kit/settings_ui/SettingsWindow.h"

#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/CloseKeys.h"
#include "platform/defaults/UserDefaults.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace orvane {

namespace {

std::string frameKey(const std::string& name) { return std::string(SettingsWindow::kFrameKeyPrefix) + name; }

void centre(QWidget* window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area = screen->availableGeometry();
    QSize size = window->size();
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace

std::unique_ptr<SettingsWindow> SettingsWindow::make(QWidget* content, const QString& title, QSize size,
    QSize minSize, std::optional<std::string> autosaveName)
{
    std::unique_ptr<SettingsWindow> window(new SettingsWindow);
    // Closing only hides the window; the unique_ptr returned to the caller decides when it is
    // deleted.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowFlag(Qt::Window);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
    window->setWindowTitle(title);
    SettingsStyle::applyTo(window.get());
    window->resize(size);
    window->setMinimumSize(minSize);
    window->saveTimer_.setSingleShot(true);
    window->saveTimer_.setInterval(kSaveDelay);
    QObject::connect(
        &window->saveTimer_, &QTimer::timeout, window.get(), [w = window.get()] { w->saveFrame(); });
    CloseKeys::install(window.get());
    window->autosaveName_ = std::move(autosaveName);
    // The name must be set by now, as restoreFrame dereferences it. When that fails the window
    // still has the requested size, which centre measures.
    if (!window->autosaveName_ || !window->restoreFrame(minSize))
        centre(window.get());
    return window;
}

bool SettingsWindow::restoreFrame(QSize minSize)
{
    auto stored = platform::userDefaults().value(frameKey(*autosaveName_));
    if (!stored || !stored->is_array() || stored->size() != 4)
        return false;
    // One entry that is not an integer rejects the whole frame, before any is converted.
    for (const auto& number : *stored)
        if (!number.is_number_integer())
            return false;
    QRect frame(
        (*stored)[0].get<int>(), (*stored)[1].get<int>(), (*stored)[2].get<int>(), (*stored)[3].get<int>());
    // The minimum may exceed what was stored: 500 by 400 with a minimum of 600 by 300 becomes 600
    // by 400.
    frame.setSize(frame.size().expandedTo(minSize));
    // A frame left on a screen that is gone is not restored.
    bool onScreen = false;
    // Any overlap with a screen's available area is enough, even a partial one.
    for (QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(frame);
    if (!onScreen)
        return false;
    // setGeometry may deliver move and resize events before it returns; the flag keeps them from
    // scheduling a save of what was just read.
    restoring_ = true;
    setGeometry(frame);
    restoring_ = false;
    return true;
}

void SettingsWindow::saveFrame()
{
    // A save on hiding makes a pending timed one needless.
    saveTimer_.stop();
    if (!autosaveName_)
        return;
    // The geometry without the window frame, matching the setGeometry in restoreFrame; mixing in
    // the outer frame would shift the window at each restore.
    QRect frame = geometry();
    platform::userDefaults().setValue(
        frameKey(*autosaveName_), base::Json::array({frame.x(), frame.y(), frame.width(), frame.height()}));
}

void SettingsWindow::scheduleSave()
{
    // Starting a running timer restarts it, so a long drag writes once, after the last event.
    if (autosaveName_ && !restoring_ && isVisible())
        saveTimer_.start();
}

void SettingsWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    scheduleSave();
}

void SettingsWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleSave();
}

void SettingsWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, such as minimising, and are not saved here.
    if (autosaveName_ && !event->spontaneous())
        saveFrame();
}

} // namespace orvane
