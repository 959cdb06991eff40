#pragma once

#include <QAbstractButton>

namespace orvane {

// The small rounded button of settings pages: accent-filled with white text when prominent,
// else on the field fill in the primary colour (red when destructive); drawn at 0.4 opacity when
// disabled and 0.7 while pressed.
class PillButton : public QAbstractButton {
public:
    explicit PillButton(const QString& text, bool prominent = false, QWidget* parent = nullptr);

    bool isProminent() const { return prominent_; }
    void setDestructive(bool destructive);
    bool isDestructive() const { return destructive_; }

    // What paintEvent uses, for the look in every state.
    QColor textColor() const;
    QColor fillColor() const;
    double drawnOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool prominent_;
    bool destructive_ = false;
};

} // namespace orvane
