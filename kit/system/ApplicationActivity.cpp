/*
 * Hands out one process-wide signal and ties it to Qt's application state on the first call that
 * finds a Qt application.
 */
#include "kit/system/ApplicationActivity.h"

#include <QGuiApplication>

namespace orvane {

base::Signal<>& applicationDidBecomeActive()
{
    static base::Signal<> signal;
    static bool connected = false;
    // A call made too early leaves the flag false, so a later one still connects.
    if (!connected && qGuiApp) {
        connected = true;
        QObject::connect(
            qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp, [](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    signal.emit();
            });
    }
    return signal;
}

} // namespace orvane
