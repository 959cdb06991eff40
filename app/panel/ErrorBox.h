#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace lexora {

// A failed answer's message, verbatim, in red; with a missing key, the way to the AI settings.
class ErrorBox : public QWidget {
public:
    explicit ErrorBox(std::function<void()> openSettings, QWidget* parent = nullptr);

    void set(const QString& text, bool needsKey);
    QLabel* textLabel() const { return text_; }
    QToolButton* settingsLink() const { return link_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* text_;
    QToolButton* link_;
};

} // namespace lexora
