#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace orvane {

// A capsule with a text and a remove button, for chip lists.
class RemovableChip : public QWidget {
public:
    RemovableChip(const QString& text, std::function<void()> remove, QWidget* parent = nullptr);

    QLabel* textLabel() const { return text_; }
    QToolButton* removeButton() const { return remove_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The chip rings itself while its «×» has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* text_;
    QToolButton* remove_;
};

} // namespace orvane
