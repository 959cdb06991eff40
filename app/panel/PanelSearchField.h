#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;

namespace lexora {

// The search line of the list and emoji screens: a magnifying glass, a borderless field in a
// large font and a placeholder. It takes the keyboard focus when it comes on screen and again
// whenever the model's focus counter moves.
class PanelSearchField : public QWidget {
public:
    static constexpr int kFont = 20;

    explicit PanelSearchField(const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QString text() const;
    // Sets the text without telling `onChange` (the model's own writes).
    void setText(const QString& text);
    void setPlaceholder(const QString& placeholder);
    // The field takes the focus when the counter differs from the last one it saw.
    void setFocusToken(int64_t token);

    std::function<void(const QString&)> onChange;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edit_;
    int64_t focusToken_ = 0;
};

} // namespace lexora
