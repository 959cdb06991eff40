// A small Qt application for the accessibility tests: a line edit, a text edit and a password
// field. It prints "ready <window id>" once shown and takes commands on its standard input:
// "focus <line|edit|password> [start end]" gives a field the focus (and selects start..end),
// answered with "focused".
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit(QStringLiteral("hello world"));
    auto* edit = new QTextEdit();
    edit->setPlainText(QStringLiteral("first line\nsecond line"));
    auto* password = new QLineEdit(QStringLiteral("secret"));
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(line);
    layout->addWidget(edit);
    layout->addWidget(password);
    window.setWindowTitle(QStringLiteral("accessible helper"));
    window.resize(400, 300);
    window.show();
    window.activateWindow();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command)) {
            app.quit();
            return;
        }
        std::istringstream words(command);
        std::string verb, target;
        int start = -1, end = -1;
        words >> verb >> target >> start >> end;
        window.activateWindow();
        if (target == "line") {
            line->setFocus();
            if (start >= 0)
                line->setSelection(start, end - start);
        } else if (target == "edit") {
            edit->setFocus();
        } else if (target == "password") {
            password->setFocus();
            password->selectAll();
        }
        std::printf("focused\n");
        std::fflush(stdout);
    });
    std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    return app.exec();
}
