#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace orvane {

// The search field above long lists: a magnifying glass, the text, and a clear button while
// there is any text (spaces count); 28 high on a faint rounded ground.
class SearchField : public QWidget {
public:
    explicit SearchField(const QString& prompt, QWidget* parent = nullptr);

    QString text() const;
    // Sets the text without telling `onChange`.
    void setText(const QString& text);
    QLineEdit* edit() const { return edit_; }
    QToolButton* clearButton() const { return clear_; }

    std::function<void(const QString&)> onChange;
    // A key pressed in the field (Down, Return, Tab …); true when the owner took it.
    std::function<bool(int key)> onKey;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateClear();

    QLineEdit* edit_;
    QToolButton* clear_;
};

} // namespace orvane
