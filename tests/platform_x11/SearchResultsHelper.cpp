// The settings search results for the accessibility test: two groups, one a header alone, the
// other with a row. Prints "ready <window id>" once shown and "open <section>" whenever a result
// opens its section.
#include "kit/settings_ui/SettingsSearchResults.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    orvane::SettingsSearchResults results;
    results.onOpen = [](int section, const QString&) {
        std::printf("open %d\n", section);
        std::fflush(stdout);
    };
    results.resize(600, 400);
    results.setResults(QStringLiteral("пан"),
        {{0, {"Общие", "gearshape", 0x8E8E93}, {}},
            {1, {"Панель", "rectangle", 0x007AFF},
                {{"panel.position", QStringLiteral("Позиция панели"), QStringLiteral("У курсора"), {}}}}});
    results.show();
    std::printf("ready %lu\n", static_cast<unsigned long>(results.winId()));
    std::fflush(stdout);
    return app.exec();
}
