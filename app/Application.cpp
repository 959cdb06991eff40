#include "app/Application.h"

#include "AppInfo.h"
#include "app/AppDelegate.h"
#include "app/runtime/AppIcon.h"
#include "app/textio/TextBackends.h"
#include "base/qt/QtMainLoop.h"
#include "kit/diagnostics/MainBundle.h"
#include "kit/settings_ui/QtTranslations.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>

namespace lexora {
namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM (logout, `kill`) and SIGINT (Ctrl+C in a terminal) end the program through its main
// loop, so that shutdown runs as it does on quit.
void quitOnTerminationSignals(QApplication& app)
{
    if (::pipe(signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] ssize_t read = ::read(signalPipe[0], &byte, 1);
        QApplication::quit();
    });
    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int runApplication(int argc, char** argv, const ServiceEndpoints& endpoints)
{
    QApplication app(argc, argv);
    base::AppInfo info = appInfo();
    // Before anything logs: the log's folder, the launch line, What's New and the updater read it.
    orvane::setMainAppInfo(info);
    QApplication::setApplicationName(QString::fromStdString(info.name));
    QApplication::setApplicationVersion(QString::fromStdString(info.version));
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own texts (field menus, spin boxes, file dialogs) in Russian, as all of ours, whatever the locale.
    orvane::installQtTranslations("ru");
    // Every window, the About page and the settings' headers take it from here.
    QApplication::setWindowIcon(appIcon());

    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    quitOnTerminationSignals(app);
    int code = 0;
    {
        TextBackends backends;
        std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
        AppDelegate delegate(
            std::move(arguments), [] { QApplication::quit(); }, endpoints);
        delegate.launch();
        code = QApplication::exec();
        delegate.shutdown();
    }
    base::installMainLoop(nullptr);
    return code;
}

} // namespace lexora
