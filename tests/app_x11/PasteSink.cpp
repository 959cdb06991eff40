// A window the X11 tests paste into: a white text field that fills it. It prints "ready <window
// id>" once shown and answers commands on its standard input: "text" prints the field's text on
// one line, "focus" activates the window and answers "focused".
#include <QApplication>
#include <QPlainTextEdit>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPlainTextEdit field;
    field.setWindowTitle(QStringLiteral("paste sink"));
    field.setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; border: none; }"));
    field.setGeometry(0, 0, 1280, 800);
    field.show();
    field.activateWindow();
    field.setFocus();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command)) {
            app.quit();
            return;
        }
        if (command == "text") {
            QString text = field.toPlainText();
            text.replace(u'\n', u' ');
            std::printf("%s\n", text.toStdString().c_str());
        } else if (command == "focus") {
            field.activateWindow();
            field.setFocus();
            std::printf("focused\n");
        }
        std::fflush(stdout);
    });
    std::printf("ready %llu\n", static_cast<unsigned long long>(field.winId()));
    std::fflush(stdout);
    return app.exec();
}
