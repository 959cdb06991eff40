#include <QGuiApplication>

namespace orvane {

void notifyApplicationDidBecomeActive();

// Once a Qt application exists: tell the signal each time the application becomes active.
void connectApplicationActivityToQt()
{
    static bool connected = false;
    if (connected || !qGuiApp)
        return;
    connected = true;
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            notifyApplicationDidBecomeActive();
    });
}

} // namespace orvane
