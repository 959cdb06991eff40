#pragma once

#include <QWidget>

class QLabel;

namespace lexora {

class ElidedLabel;

// The quoted preview of the captured selection on the list screen: its lines run on in one
// paragraph joined by " ⏎ ", at most two lines, and the application's name at the end.
class SelectionPreview : public QWidget {
public:
    explicit SelectionPreview(QWidget* parent = nullptr);

    void set(const QString& text, const QString& app);
    // The text trimmed at both ends with every line feed shown as " ⏎ ".
    static QString shownText(const QString& text);

    ElidedLabel* textLabel() const { return text_; }
    QLabel* appLabel() const { return app_; }

private:
    ElidedLabel* text_;
    QLabel* app_;
};

} // namespace lexora
