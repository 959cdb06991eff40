#pragma once

#include <QWidget>
#include <string>

class QLabel;

namespace orvane {

// The application's icon (34), its name and a subtitle line.
class AppHeader : public QWidget {
public:
    explicit AppHeader(const QString& subtitle, QWidget* parent = nullptr);

    QLabel* nameLabel() const { return name_; }
    QLabel* subtitleLabel() const { return subtitle_; }

    // The program's name: its information's name, else the Qt application name, else the
    // process name. Looked up on each read.
    static std::string appName();
    // The program's version, "—" when it has none.
    static std::string version();

private:
    QLabel* name_;
    QLabel* subtitle_;
};

} // namespace orvane
